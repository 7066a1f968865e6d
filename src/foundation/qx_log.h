#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "foundation/external_log.h"
#include "platform/error/error.h"

namespace tavoro::foundation {

/// The core libraries' logger. A call returns once its line is in the file, and never fails. Safe from any
/// thread.
class QXLog {
 public:
  using LogLevel = foundation::LogLevel;
  using Callback = std::function<void(std::string_view message, LogLevel level)>;
  using Location = std::source_location;

  QXLog() = delete;

  /// With `sendToExternal`, the levels `fatal` and `error` also go to the external logger.
  static void log(LogLevel level, std::string_view message, bool sendToExternal = false,
                  Location location = Location::current());
  /// The line names `function`, the name by which callers know the operation, in place of the C++ function.
  static void log(LogLevel level, std::string_view message, bool sendToExternal, std::string_view function,
                  Location location = Location::current());

  static void debug(std::string_view message, bool sendToExternal = false,
                    Location location = Location::current()) {
    log(LogLevel::debug, message, sendToExternal, location);
  }
  static void info(std::string_view message, bool sendToExternal = false,
                   Location location = Location::current()) {
    log(LogLevel::info, message, sendToExternal, location);
  }
  static void error(std::string_view message, bool sendToExternal = false,
                    Location location = Location::current()) {
    log(LogLevel::error, message, sendToExternal, location);
  }
  static void error(const Error& error, bool sendToExternal = false,
                    Location location = Location::current()) {
    log(LogLevel::error, error.localizedDescription(), sendToExternal, location);
  }
  static void error(std::string_view message, bool sendToExternal, std::string_view function,
                    Location location = Location::current()) {
    log(LogLevel::error, message, sendToExternal, function, location);
  }
  static void error(const Error& error, bool sendToExternal, std::string_view function,
                    Location location = Location::current()) {
    log(LogLevel::error, error.localizedDescription(), sendToExternal, function, location);
  }

  /// Leaves a breadcrumb with the external logger, and writes no line. `data` is an object, or null.
  static void signpost(std::string_view message, std::string_view category, LogLevel level,
                       CrashReportingBreadcrumbType type, const nlohmann::json& data, bool sendToExternal);

  /// `callback` gets each bare message on the logging thread, before anything else happens to it.
  static void setCallback(Callback callback);

  /// The user's Library folder at first. Without one no file is written.
  static std::optional<std::filesystem::path> logsDirectory();
  static void setLogsDirectory(std::optional<std::filesystem::path> directory);
  static std::optional<std::filesystem::path> logFile();

  /// Empty when there is no file to read.
  static std::string logsContent();

  /// Makes a `CrashReportingCoreManager` for `host` the external logger.
  static void setExternalLoggerHost(std::string_view host);
  static void disableExternalLogging();

  /// Has no effect: the core libraries never write to the console.
  static void printToConsole(std::string_view /*text*/) {}
};

}  // namespace tavoro::foundation
