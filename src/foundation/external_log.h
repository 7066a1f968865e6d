#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/coding/raw_value.h"
#include "platform/runtime/clock.h"

namespace tavoro::foundation {

enum class LogLevel { fatal, error, warn, info, debug, trace };

/// The name that a log line shows.
constexpr auto rawValues(LogLevel /*level*/) {
  using enum LogLevel;
  return platform::rawTexts<LogLevel>({{fatal, "FATAL"},
                                       {error, "ERROR"},
                                       {warn, "WARN"},
                                       {info, "INFO"},
                                       {debug, "DEBUG"},
                                       {trace, "TRACE"}});
}

enum class CrashReportingBreadcrumbType { http, navigation, empty, user };

constexpr auto rawValues(CrashReportingBreadcrumbType /*type*/) {
  using enum CrashReportingBreadcrumbType;
  return platform::rawTexts<CrashReportingBreadcrumbType>(
      {{http, "http"}, {navigation, "navigation"}, {empty, "empty"}, {user, "user"}});
}

/// Where `QXLog` forwards errors and signposts, one call at a time. It must not log through `QXLog`.
class ExternalLogProtocol {
 public:
  virtual ~ExternalLogProtocol() = default;

  virtual void capture(std::string_view errorMessage, LogLevel level) = 0;

  /// `data` is an object, or null.
  virtual void breadcrumb(std::string_view message, std::string_view category, LogLevel level,
                          CrashReportingBreadcrumbType type, platform::Date timestamp,
                          const nlohmann::json& data) = 0;

  void breadcrumb(std::string_view message, std::string_view category, LogLevel level,
                  CrashReportingBreadcrumbType type, const nlohmann::json& data) {
    breadcrumb(message, category, level, type, platform::currentDate(), data);
  }
};

}  // namespace tavoro::foundation
