/*
 * Holds the process's one issue reporter behind a mutex and passes messages to it.
 */
#include "platform/error/runtime_issue.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <fmt/core.h>

namespace tavoro::platform {
namespace {

std::mutex mutex;

// Made on first use, so it also works during static initialisation. Callers hold `mutex` while
// they use the reference.
IssueReporter& installedReporter() {
  static IssueReporter reporter = [](std::string_view message) {
    // fmt::print would throw when nobody reads standard error any more.
    std::fputs(fmt::format("Runtime issue: {}\n", message).c_str(), stderr);
  };
  return reporter;
}

}  // namespace

void reportIssue(std::string_view message) {
  std::unique_lock lock(mutex);
  // Calls a copy after unlocking, so a reporter may itself report or replace the reporter without
  // deadlock.
  const IssueReporter reporter = installedReporter();
  lock.unlock();
  reporter(message);
}

void reportUnimplemented(std::string_view name) {
  reportIssue(fmt::format("Unimplemented: '{}'", name));
}

IssueReporter setIssueReporter(IssueReporter reporter) {
  const std::lock_guard lock(mutex);
  return std::exchange(installedReporter(), std::move(reporter));
}

}  // namespace tavoro::platform
