/*
 * Turns a message into a line stamped in UTC for the log file, and hands the message to an
 * optional callback and an optional external logger. The static methods share one `State`, in
 * which the settings, the external logger and the file are protected separately. `log` serves the
 * callback first, then the external logger, then the file, all on the calling thread, and by
 * itself holds no two of them at once.
 */
#include "foundation/qx_log.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <fmt/chrono.h>

#include "foundation/atomic.h"
#include "foundation/crash_reporting_core_manager.h"
#include "foundation/trimmed_log_file.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/system/utf8.h"

namespace tavoro::foundation {

using std::filesystem::path;

namespace {

using ExternalLogger = std::unique_ptr<ExternalLogProtocol>;

struct Settings {
  QXLog::Callback callback;
  std::optional<path> logsDirectory = platform::libraryFolder();
};

struct State {
  Atomic<Settings> settings;
  Atomic<ExternalLogger> externalLogger;
  std::mutex fileAccess;
};

// Built on first use, so logging also works from the initialisers of other static objects.
State& state() {
  static platform::Immortal<State> shared;
  return *shared;
}

template <class Call>
void forward(Call call) {
  // The logger has a single owner and can't be copied out, so the call is made inside `mutate`.
  state().externalLogger.mutate([&](const ExternalLogger& logger) {
    if (!logger) return;
    // Read once, when a logger is first in place; a later change to the environment has no effect.
    static const bool isTestRun = std::getenv("XCTestConfigurationFilePath") != nullptr;
    if (!isTestRun) call(*logger);
  });
}

std::tm currentUTC() {
  // `floor` rounds down where a cast alone would cut toward zero: -0.5 becomes -1, not 0.
  return fmt::gmtime(
      static_cast<std::time_t>(std::floor(platform::currentDate().time_since_epoch().count())));
}

}  // namespace

void QXLog::log(LogLevel level, std::string_view message, bool sendToExternal, Location location) {
  log(level, message, sendToExternal, location.function_name(), location);
}

void QXLog::log(LogLevel level, std::string_view message, bool sendToExternal, std::string_view function,
                Location location) {
  const std::string place = fmt::format("{} : {}", path(location.file_name()).filename().native(), function);
  const std::string line = fmt::format("{:%Y-%m-%d %H:%M:%S} +0000 : {} : {} : {} : {} - {}", currentUTC(),
                                       rawValue(level), place, location.line(), location.column(), message);

  // This is a copy, so the callback runs outside the access to the settings.
  if (const Callback callback = state().settings.fetch(&Settings::callback)) callback(message, level);
  if (sendToExternal && level <= LogLevel::error) {
    forward([&](ExternalLogProtocol& logger) {
      logger.capture(
          fmt::format("{} - {} : Line: {} : Col: {}", message, place, location.line(), location.column()),
          level);
    });
  }
  if (const auto file = logFile()) {
    // Keeps threads from mixing their appends with each other or with the read in `logsContent`.
    const std::lock_guard lock(state().fileAccess);
    appendToTrimmedLog(*file, line);
  }
}

void QXLog::signpost(std::string_view message, std::string_view category, LogLevel level,
                     CrashReportingBreadcrumbType type, const nlohmann::json& data, bool sendToExternal) {
  // Unlike `log`, this sets no limit on the level.
  if (!sendToExternal) return;
  forward([&](ExternalLogProtocol& logger) { logger.breadcrumb(message, category, level, type, data); });
}

void QXLog::setCallback(Callback callback) {
  // After the swap the parameter holds the old callback, which is thus destroyed outside `mutate`.
  state().settings.mutate([&](Settings& settings) { settings.callback.swap(callback); });
}

std::optional<path> QXLog::logsDirectory() {
  return state().settings.fetch(&Settings::logsDirectory);
}

void QXLog::setLogsDirectory(std::optional<path> directory) {
  state().settings.mutate([&](Settings& settings) { settings.logsDirectory = std::move(directory); });
}

std::optional<path> QXLog::logFile() {
  return logsDirectory().transform([](const path& directory) { return directory / "logs.txt"; });
}

std::string QXLog::logsContent() {
  const auto file = logFile();
  if (!file) return {};
  const std::lock_guard lock(state().fileAccess);
  return platform::replacingInvalidUTF8(platform::readFile(*file).value_or(""));
}

void QXLog::setExternalLoggerHost(std::string_view host) {
  if (state().externalLogger.transform([](const ExternalLogger& logger) { return logger != nullptr; })) {
    info(
        "ExternalLogger was already set and you're about to set a new one, ignore this message if this is "
        "intended");
  }
  // The new manager is complete before the assignment destroys the old one.
  state().externalLogger.mutate(
      [&](ExternalLogger& logger) { logger = std::make_unique<CrashReportingCoreManager>(host); });
}

void QXLog::disableExternalLogging() {
  state().externalLogger.mutate([](ExternalLogger& logger) { logger.reset(); });
}

}  // namespace tavoro::foundation
