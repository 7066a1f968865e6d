#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace tavoro::foundation {

/// A value whose reads and changes happen one at a time. A body must not use its own box.
template <class T>
class Atomic {
 public:
  Atomic() = default;
  explicit Atomic(T value) : value_(std::move(value)) {}

  T value() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }

  /// A copy of one member: `box.fetch(&Record::name)`.
  template <class Member>
  auto fetch(Member member) const {
    return transform(member);
  }

  /// Calls `body(T&)` and returns a copy of its result.
  template <class Body>
  auto mutate(Body&& body) {
    const std::lock_guard lock(mutex_);
    return std::invoke(std::forward<Body>(body), value_);
  }

  /// Calls `body(const T&)` and returns a copy of its result.
  template <class Body>
  auto transform(Body&& body) const {
    const std::lock_guard lock(mutex_);
    return std::invoke(std::forward<Body>(body), value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace tavoro::foundation
