#include "platform/notifications/notification_center.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {

struct NotificationCenter::Observer {
  bool wants(const Notification& notification) const {
    return name == notification.name && (options.sender == nullptr || options.sender == notification.sender);
  }

  void deliver(const Notification& notification) const {
    if (!removed) handler(notification);
  }

  std::string name;
  Handler handler;
  ObserverOptions options;
  std::atomic<bool> removed = false;
};

struct NotificationCenter::Observers {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> list;
};

NotificationCenter::NotificationCenter() : observers_(std::make_shared<Observers>()) {}

NotificationCenter NotificationCenter::default_() {
  static Immortal<NotificationCenter> center;
  return *center;
}

void NotificationCenter::post(const Notification& notification) const {
  std::unique_lock lock(observers_->mutex);
  const auto observers = observers_->list;
  lock.unlock();
  for (const auto& observer : observers) {
    if (!observer->wants(notification)) continue;
    if (const auto& queue = observer->options.queue) {
      queue->async([observer, notification] { observer->deliver(notification); });
    } else {
      observer->deliver(notification);
    }
  }
}

NotificationToken NotificationCenter::addObserver(std::string_view name, Handler handler,
                                                  ObserverOptions options) const {
  NotificationToken token;
  token.center_ = observers_;
  token.observer_ = std::make_shared<Observer>();
  token.observer_->name = name;
  token.observer_->handler = std::move(handler);
  token.observer_->options = std::move(options);
  const std::lock_guard lock(observers_->mutex);
  observers_->list.push_back(token.observer_);
  return token;
}

NotificationToken& NotificationToken::operator=(NotificationToken other) noexcept {
  center_.swap(other.center_);
  observer_.swap(other.observer_);
  return *this;
}

NotificationToken::~NotificationToken() {
  if (!observer_) return;
  observer_->removed = true;
  const std::lock_guard lock(center_->mutex);
  std::erase(center_->list, observer_);
}

}  // namespace tavoro::platform
