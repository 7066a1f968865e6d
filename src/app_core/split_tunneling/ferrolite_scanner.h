#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_core/split_tunneling/ferrolite_app.h"
#include "platform/notifications/notification_center.h"
#include "platform/runtime/task.h"

namespace tavoro::app_core {

/// Records, in `shared_keys::childBundles`, the executables inside every application that is selected in
/// either mode. Entries are added and renewed, never removed. An actor, owned by a `shared_ptr`; safe from
/// any thread.
class FerroliteScanner : public std::enable_shared_from_this<FerroliteScanner> {
 public:
  /// An entry older than this is made anew.
  static constexpr std::chrono::seconds rescanInterval{86400};

  static FerroliteScanner& shared();

  /// The selections must stay unchanged for `debounceAmount`, on the continuous clock, before a scan starts.
  explicit FerroliteScanner(std::chrono::seconds debounceAmount) : debounceAmount_(debounceAmount) {}

  /// Scans the selections as they are and after every change that this process makes, with the caller's
  /// dependencies. A further call replaces the observation.
  void startObservation();

  /// Waits for the end of the scan in progress, however it ends. Does not wait for a change that is still
  /// settling.
  Task<void> waitForScanToComplete();

 private:
  void observe();
  void restartDebounce();
  void replaceScan();

  const std::chrono::seconds debounceAmount_;
  const platform::DispatchQueue queue_ = platform::DispatchQueue::background("tavoro.mac.ferrolite_scanner");
  std::vector<platform::NotificationToken> observations_;
  std::uint64_t changeCount_ = 0;
  std::optional<platform::TaskHandle> task_;
};

}  // namespace tavoro::app_core
