/*
 * Sends log messages and breadcrumbs to one crash report hub, whose address and environment are
 * worked out once from the given host and the main bundle's settings. Both kinds of record pass
 * through the same level table.
 */
#include "foundation/crash_reporting_core_manager.h"

#include <fmt/core.h>
#include <sys/utsname.h>

#include "platform/bundle/bundle.h"
#include "platform/url/url.h"

namespace tavoro::foundation {

namespace {

using platform::Bundle;
using platform::CrashReportLevel;

// Accepts a URL or a bare host: text that doesn't parse, or parses without a host, is used
// unchanged.
std::string hostPart(std::string_view text) {
  const auto url = platform::URL::parse(text);
  return url && !url->host().empty() ? url->host() : std::string(text);
}

platform::CrashReportOptions optionsFor(const std::string& host) {
  // A missing setting becomes empty text, so its part of the address is left blank and nothing
  // fails here.
  const auto setting = [](std::string_view key) { return Bundle::main().infoString(key).value_or(""); };
  return {.dsn = fmt::format("https://{}@{}/core/v4/reports/{}/{}", setting("CrashReportPublicKey"), host,
                             setting("CrashReportService"), setting("CrashReportProject")),
          .environment = host.contains("staging") ? "staging" : "production"};
}

platform::CrashReportTags processTags() {
  // Zeroed so that the names are empty strings, not garbage, if uname fails.
  utsname system{};
  ::uname(&system);
  return {{"client.name", Bundle::main().bundleIdentifier().value_or("Unknown")},
          {"os", fmt::format("{} {}", system.sysname, system.release)}};
}

CrashReportLevel crashReportLevel(LogLevel level) {
  using enum CrashReportLevel;
  // Indexed by the number of the log level, so the order must follow that enum and a new level
  // needs an entry. Levels 4 and 5 both become debug.
  constexpr CrashReportLevel levels[] = {fatal, error, warning, info, debug, debug};
  return levels[static_cast<int>(level)];
}

}  // namespace

// The options are built from host_, not the argument, so host_ must be declared before hub_ in the
// class.
CrashReportingCoreManager::CrashReportingCoreManager(std::string_view host)
    : host_(hostPart(host)), hub_(optionsFor(host_), processTags()) {}

void CrashReportingCoreManager::capture(std::string_view errorMessage, LogLevel level) {
  hub_.capture({.level = crashReportLevel(level), .message = std::string(errorMessage)});
}

void CrashReportingCoreManager::breadcrumb(std::string_view message, std::string_view category,
                                           LogLevel level, CrashReportingBreadcrumbType type,
                                           platform::Date timestamp, const nlohmann::json& data) {
  // The views are copied into strings, so the caller's text need not outlive the call.
  hub_.addBreadcrumb({.level = crashReportLevel(level),
                      .category = std::string(category),
                      .message = std::string(message),
                      .timestamp = timestamp,
                      .type = std::string(rawValue(type)),
                      .data = data});
}

}  // namespace tavoro::foundation
