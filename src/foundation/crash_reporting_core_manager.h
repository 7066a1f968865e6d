#pragma once

#include <string>
#include <string_view>

#include "foundation/external_log.h"
#include "platform/crash_reports/crash_report_hub.h"

namespace tavoro::foundation {

/// Reports to the crash-report intake of an API host. The main bundle's Info.plist configures it with the
/// texts CrashReportPublicKey, CrashReportService and CrashReportProject.
class CrashReportingCoreManager final : public ExternalLogProtocol {
 public:
  /// Takes a host, or a URL that has one.
  explicit CrashReportingCoreManager(std::string_view host);

  const std::string& host() const { return host_; }

  void capture(std::string_view errorMessage, LogLevel level) override;
  void breadcrumb(std::string_view message, std::string_view category, LogLevel level,
                  CrashReportingBreadcrumbType type, platform::Date timestamp,
                  const nlohmann::json& data) override;
  using ExternalLogProtocol::breadcrumb;

 private:
  const std::string host_;
  platform::CrashReportHub hub_;
};

}  // namespace tavoro::foundation
