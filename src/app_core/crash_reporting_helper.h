#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/crash_reports/crash_report_hub.h"

namespace tavoro::app_core {

/// Sends reports to the crash-report service, but only while the user allows it. Safe from any thread.
class CrashReportingHelper {
 public:
  /// `isEnabled` gives the user's choice. It is asked before each report, on the reporting thread. Only the
  /// process's first set-up counts. Reports carry no user id: `getUserId` is never called.
  static void setupCrashReporting(std::string dsn, std::function<bool()> isEnabled,
                                  const std::function<std::optional<std::string>()>& getUserId);

  /// Null before the set-up.
  static CrashReportingHelper* shared();

  void log(const Error& error);
  void log(std::string message, nlohmann::json extra);

  const std::function<bool()> crashReportingEnabled;

 private:
  CrashReportingHelper(std::string dsn, std::function<bool()> isEnabled);

  std::optional<platform::CrashReportEvent> filter(platform::CrashReportEvent event) const;

  friend platform::Immortal<CrashReportingHelper>;
  platform::CrashReportHub hub_;
};

}  // namespace tavoro::app_core
