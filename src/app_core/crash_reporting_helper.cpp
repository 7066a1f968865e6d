/*
 * Keeps one crash-report hub for the process and passes errors and messages to it. Each event then
 * meets `filter`, the hub's hook before sending, which asks for the user's choice and drops the
 * event if that is no.
 */
#include "app_core/crash_reporting_helper.h"

#include <atomic>

#include "app_core/log.h"

namespace tavoro::app_core {
namespace {

std::atomic_flag isSetUp;
std::atomic<CrashReportingHelper*> sharedHelper;

}  // namespace

void CrashReportingHelper::setupCrashReporting(
    std::string dsn, std::function<bool()> isEnabled,
    const std::function<std::optional<std::string>()>& /*getUserId*/) {
  // Testing and setting are one atomic step, so of two callers at the same moment only one goes
  // on.
  if (isSetUp.test_and_set()) return app_core::log.assertionFailure("Crash reporting is already set up");
  static platform::Immortal<CrashReportingHelper> helper(std::move(dsn), std::move(isEnabled));
  // Published after the constructor has run, so whoever reads a pointer that is not null gets a
  // finished helper.
  sharedHelper = &*helper;
}

CrashReportingHelper* CrashReportingHelper::shared() {
  return sharedHelper;
}

// The hook keeps `this`, so the helper must not move or die before the hub.
// `crashReportingEnabled` is declared before `hub_` and is therefore ready when the hook can first
// run.
CrashReportingHelper::CrashReportingHelper(std::string dsn, std::function<bool()> isEnabled)
    : crashReportingEnabled(std::move(isEnabled)),
      hub_({.dsn = std::move(dsn),
            .debug = false,
            .enableAutoSessionTracking = false,
            .maxBreadcrumbs = 50,
            .beforeSend = std::bind_front(&CrashReportingHelper::filter, this)}) {}

void CrashReportingHelper::log(const Error& error) {
  hub_.capture({.error = error});
}

void CrashReportingHelper::log(std::string message, nlohmann::json extra) {
  hub_.capture({.message = std::move(message), .extra = std::move(extra)});
}

std::optional<platform::CrashReportEvent> CrashReportingHelper::filter(
    platform::CrashReportEvent event) const {
  if (crashReportingEnabled()) return event;
  const auto metadata = [&] {
    return logging::Metadata{{"error", event.error ? event.error->localizedDescription() : "nil"}};
  };
  app_core::log.warning({.metadata = metadata},
                        "Crash reports sharing is disabled. Won't send error report.");
  return std::nullopt;
}

}  // namespace tavoro::app_core
