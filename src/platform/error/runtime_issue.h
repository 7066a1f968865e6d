#pragma once

#include <functional>
#include <string_view>

namespace tavoro::platform {

using IssueReporter = std::function<void(std::string_view message)>;

/// Reports a misuse that the program survives: a line on standard error, or a failure in a test.
void reportIssue(std::string_view message);

/// Reports the call of a placeholder that must not be used, such as a dependency's test value.
void reportUnimplemented(std::string_view name);

/// Replaces the process's reporter and returns the one before. It is called on the reporting thread.
IssueReporter setIssueReporter(IssueReporter reporter);

}  // namespace tavoro::platform
