/*
 * Takes a change to a stored value through its steps: lock, change, unlock, hook, notification. A
 * change that throws still gets the hook, but no notification.
 */
#include "platform/shared_value/shared.h"

#include "platform/files/file_lock.h"

namespace tavoro::platform {
namespace {

std::string notificationName(const SharedLocation& location) {
  return "tavorovpn.sharedvalue.changed:" + location.id.string();
}

}  // namespace

void SharedLocation::change(const std::function<void()>& change) const {
  try {
    // Released at the end of the `try` block, so neither the hook nor an observer runs under it.
    const FileLock lock(id);
    change();
  } catch (...) {
    if (afterSaveAttempt) afterSaveAttempt();
    throw;
  }
  if (afterSaveAttempt) afterSaveAttempt();
  NotificationCenter::default_().post({.name = notificationName(*this)});
}

NotificationToken SharedLocation::observe(std::function<void()> observer) const {
  return NotificationCenter::default_().addObserver(
      notificationName(*this), [observer = std::move(observer)](const Notification&) { observer(); });
}

}  // namespace tavoro::platform
