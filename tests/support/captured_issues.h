#pragma once

#include <string>

#include "platform/error/runtime_issue.h"
#include "support/waiting.h"

namespace tavoro::test {

/// For its lifetime, runtime issues are recorded instead of failing the test.
class CapturedIssues : public Recorder<std::string> {
 public:
  CapturedIssues();
  CapturedIssues(const CapturedIssues&) = delete;
  CapturedIssues& operator=(const CapturedIssues&) = delete;
  ~CapturedIssues();

 private:
  platform::IssueReporter outer_;
};

}  // namespace tavoro::test
