/*
 * Keeps a bounded queue of breadcrumbs under a mutex and copies it into each captured event, which
 * then passes the optional filter on its way to the client.
 */
#include "platform/crash_reports/crash_report_hub.h"

namespace tavoro::platform {

CrashReportHub::CrashReportHub(CrashReportOptions options, CrashReportTags tags)
    : options_(std::move(options)), tags_(std::move(tags)) {}

void CrashReportHub::addBreadcrumb(CrashReportBreadcrumb breadcrumb) {
  const std::lock_guard lock(mutex_);
  breadcrumbs_.push_back(std::move(breadcrumb));
  if (breadcrumbs_.size() > options_.maxBreadcrumbs) breadcrumbs_.pop_front();
}

void CrashReportHub::capture(CrashReportEvent event) {
  // Keeps existing keys, so an event's own tag wins over the hub's.
  event.tags.insert(tags_.begin(), tags_.end());
  {
    // Released before `beforeSend` and the client run, so either may add breadcrumbs without
    // deadlock.
    const std::lock_guard lock(mutex_);
    event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
  }
  const std::optional<CrashReportEvent> allowed =
      options_.beforeSend ? options_.beforeSend(std::move(event)) : std::move(event);
  if (allowed && client_) client_->send(*allowed, options_);
}

}  // namespace tavoro::platform
