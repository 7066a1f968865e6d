#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/dispatch_queue.h"

namespace tavoro::platform {

/// The application posts these two on the default center.
inline constexpr std::string_view applicationWillBecomeActiveNotification =
    "NSApplicationWillBecomeActiveNotification";
inline constexpr std::string_view applicationWillResignActiveNotification =
    "NSApplicationWillResignActiveNotification";

struct Notification {
  using UserInfo = std::map<std::string, std::any, std::less<>>;

  std::string name;
  /// Who posts it: only ever compared with an observer's filter.
  const void* sender = nullptr;
  /// A value that travels with it.
  std::any object;
  UserInfo userInfo;
};

struct ObserverOptions {
  /// Where the handler runs, later. Without one it runs on the posting thread, before `post` returns.
  std::optional<DispatchQueue> queue;
  /// Limits the observer to one sender.
  const void* sender = nullptr;
};

class NotificationToken;

/// Delivers notifications within the process. Copies name the same center. Safe from any thread, and from a
/// handler.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  static NotificationCenter default_();

  /// Observers are served in the order in which they were added.
  void post(const Notification& notification) const;

  NotificationToken addObserver(std::string_view name, Handler handler, ObserverOptions options = {}) const;

 private:
  friend NotificationToken;
  struct Observer;
  struct Observers;

  std::shared_ptr<Observers> observers_;
};

/// One registration, which ends with it, on any thread. A handler that is already running on another thread
/// runs to its end, so it should own what it uses.
class [[nodiscard]] NotificationToken {
 public:
  NotificationToken() = default;
  NotificationToken(NotificationToken&&) noexcept = default;
  NotificationToken& operator=(NotificationToken other) noexcept;
  ~NotificationToken();

 private:
  friend NotificationCenter;

  std::shared_ptr<NotificationCenter::Observers> center_;
  std::shared_ptr<NotificationCenter::Observer> observer_;
};

}  // namespace tavoro::platform
