#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/concurrent_queue.h"
#include "foundation/type_name.h"
#include "platform/system/uuid.h"

namespace tavoro::foundation {

/// A value that many threads read side by side and one at a time changes. Boxes that belong together may
/// share a queue. A body must not use any box of its queue.
template <class T>
class ConcurrentReaders {
 public:
  using Change = std::move_only_function<void(T&)>;

  explicit ConcurrentReaders(T value, std::optional<ConcurrentQueue> queue = std::nullopt)
      : value_(std::make_shared<T>(std::move(value))), queue_(queue ? *std::move(queue) : makeQueue()) {}
  ConcurrentReaders(const ConcurrentReaders&) = delete;
  ConcurrentReaders& operator=(const ConcurrentReaders&) = delete;

  T get() const {
    std::optional<T> copy;
    queue_.sync([&] { copy.emplace(*value_); });
    return *std::move(copy);
  }

  void update(Change change) {
    queue_.syncBarrier([&] { change(*value_); });
  }

  /// Returns at once; every later operation sees the change. It runs even when the box is gone by then.
  void updateAsync(Change change) {
    queue_.asyncBarrier([value = value_, change = std::move(change)]() mutable { change(*value); });
  }

  /// Only inside a barrier of the queue, or before the box is shared.
  void unsafeUpdateNoSync(Change change) { change(*value_); }

  const ConcurrentQueue& queue() const { return queue_; }

 private:
  static ConcurrentQueue makeQueue() {
    return ConcurrentQueue("tavorovpn.rwsync." + unqualifiedName(typeid(T)) + "." +
                           platform::UUID::random().uuidString());
  }

  std::shared_ptr<T> value_;
  ConcurrentQueue queue_;
};

/// A member that is read and assigned through a `ConcurrentReaders`. A read and then a write are two steps: a
/// change that depends on the value goes through `updateAsync`.
template <class T>
class ConcurrentlyReadable : private ConcurrentReaders<T> {
 public:
  using ConcurrentReaders<T>::ConcurrentReaders;
  using ConcurrentReaders<T>::updateAsync;
  using ConcurrentReaders<T>::unsafeUpdateNoSync;

  T wrappedValue() const { return this->get(); }

  void setWrappedValue(T newValue) {
    this->update([&](T& value) { value = std::move(newValue); });
  }
};

}  // namespace tavoro::foundation
