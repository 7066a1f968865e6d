/*
 * Swaps in an issue reporter that writes to a copy of this recorder, and restores the former one
 * at destruction.
 */
#include "support/captured_issues.h"

namespace tavoro::test {

CapturedIssues::CapturedIssues()
    : outer_(platform::setIssueReporter([record = Recorder<std::string>(*this)](std::string_view message) {
        record(std::string(message));
      })) {}

CapturedIssues::~CapturedIssues() {
  platform::setIssueReporter(std::move(outer_));
}

}  // namespace tavoro::test
