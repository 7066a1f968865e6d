#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "platform/crash_reports/crash_report_client.h"

namespace tavoro::platform {

/// Gives each event the tags and the latest breadcrumbs, filters it, and hands it to the client that was in
/// force when the hub was made. Safe from any thread.
class CrashReportHub {
 public:
  explicit CrashReportHub(CrashReportOptions options, CrashReportTags tags = {});

  void addBreadcrumb(CrashReportBreadcrumb breadcrumb);
  void capture(CrashReportEvent event);

 private:
  const CrashReportOptions options_;
  const CrashReportTags tags_;
  const std::shared_ptr<CrashReportClient> client_ = dependency<CrashReportClientKey>();
  std::mutex mutex_;
  std::deque<CrashReportBreadcrumb> breadcrumbs_;
};

}  // namespace tavoro::platform
