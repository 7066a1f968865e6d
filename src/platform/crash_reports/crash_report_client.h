#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dependencies/dependencies.h"
#include "platform/error/error.h"
#include "platform/runtime/time.h"

namespace tavoro::platform {

enum class CrashReportLevel { debug, info, warning, error, fatal };

using CrashReportTags = std::map<std::string, std::string>;

/// Something that happened before an event.
struct CrashReportBreadcrumb {
  CrashReportLevel level = CrashReportLevel::info;
  std::string category;
  std::string message;
  Date timestamp;
  std::string type;
  nlohmann::json data;  // an object, or null
};

struct CrashReportEvent {
  CrashReportLevel level = CrashReportLevel::error;
  std::optional<Error> error;
  std::optional<std::string> message;
  nlohmann::json extra;  // an object, or null
  CrashReportTags tags;
  std::vector<CrashReportBreadcrumb> breadcrumbs;  // oldest first
};

struct CrashReportOptions {
  std::string dsn;
  std::string environment = "production";
  bool debug = false;
  bool enableAutoSessionTracking = true;
  std::size_t maxBreadcrumbs = 100;
  /// Sees every event before the client does; nothing drops it.
  std::function<std::optional<CrashReportEvent>(CrashReportEvent)> beforeSend;
};

/// Carries events to the crash-report service. The application supplies one.
class CrashReportClient {
 public:
  virtual ~CrashReportClient() = default;

  /// Called on the capturing thread. It must not block, throw or log through `QXLog`.
  virtual void send(const CrashReportEvent& event, const CrashReportOptions& options) = 0;
};

/// Override it around the set-up of crash reporting. Without a client nothing leaves the process.
struct CrashReportClientKey {
  using Value = std::shared_ptr<CrashReportClient>;
  static Value liveValue() { return nullptr; }
};

}  // namespace tavoro::platform
