#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "platform/notifications/notification_center.h"

// A value that is kept on disk and shared by every thread and process that has its key. The disk is the only
// copy, so views can't disagree, and every call blocks briefly. file_storage.h and app_storage.h make keys.
namespace tavoro::platform {

/// Where a value is kept, apart from its type.
struct SharedLocation {
  /// Names the value and its lock. There need be no file of this name.
  std::filesystem::path id;
  /// Optional. Called outside the lock when a change has been saved, or has failed to be.
  std::function<void()> afterSaveAttempt;

  /// Runs `change` while no other thread or process changes the value, then tells the observers.
  void change(const std::function<void()>& change) const;
  NotificationToken observe(std::function<void()> observer) const;
};

template <class T>
struct SharedKey : SharedLocation {
  /// What the value is while nothing is stored, or nothing that decodes.
  T defaultValue;
  std::function<std::optional<T>()> load;
  /// Throws, leaving what was stored.
  std::function<void(const T&)> save;
};

/// A read-only view.
template <class T>
class SharedReader {
 public:
  explicit SharedReader(SharedKey<T> key) : key_(std::move(key)) {}

  T value() const { return key_.load().value_or(key_.defaultValue); }

  /// Calls `observer` after each change that this process makes through any view, on the thread that made it.
  NotificationToken observe(std::function<void()> observer) const {
    return key_.observe(std::move(observer));
  }

 protected:
  SharedKey<T> key_;
};

template <class T>
class Shared : public SharedReader<T> {
 public:
  explicit Shared(SharedKey<T> key) : SharedReader<T>(std::move(key)) {}

  /// Calls `mutate(T&)` and stores the result, as one step among all writers. Throws `Error`, changing
  /// nothing, when it can't be stored. `mutate` must not change this value through another view.
  template <class Mutate>
  void withLock(Mutate mutate) const {
    this->key_.change([&] {
      T value = this->value();
      mutate(value);
      this->key_.save(value);
    });
  }

  void set(T newValue) const {
    withLock([&](T& value) { value = std::move(newValue); });
  }
};

}  // namespace tavoro::platform
