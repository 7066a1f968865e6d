#include "api/pipeline/call_log.h"

#include "api/routes/session_routes.h"
#include "foundation/qx_log.h"

namespace tavoro::api {
namespace {

using foundation::QXLog;

std::string maskingSelectors(std::string text) {
  constexpr std::string_view prefix = ForkSessionRequest::pullPathPrefix;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    at += prefix.size();
    text.replace(at, text.find(' ', at) - at, "***");
  }
  return text;
}

}  // namespace

void logCallProgress(std::string message) {
  QXLog::signpost(maskingSelectors(std::move(message)), "default", QXLog::LogLevel::info,
                  foundation::CrashReportingBreadcrumbType::http, nullptr, true);
}

void logCallError(std::string message, std::source_location location) {
  logCallError(std::move(message), location.function_name(), location);
}

void logCallError(std::string message, std::string_view function, std::source_location location) {
  QXLog::error(maskingSelectors(std::move(message)), true, function, location);
}

}  // namespace tavoro::api
