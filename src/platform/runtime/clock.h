#pragma once

#include <functional>
#include <memory>

#include "platform/dependencies/dependencies.h"
#include "platform/runtime/time.h"

namespace tavoro::platform {

/// A monotonic clock. Every delay in the system is measured on one, so that a test can supply its own.
class Clock {
 public:
  using Alarm = std::move_only_function<void()>;

  /// Drops an alarm that has not gone off. Safe from any thread, and more than once. An alarm that is going
  /// off at that moment may still run.
  using CancelAlarm = std::function<void()>;

  virtual ~Clock() = default;

  /// The time since some fixed moment.
  virtual Duration now() const = 0;

  /// Calls `alarm` after `delay`, on any thread and never inside this call. It must not block.
  virtual CancelAlarm schedule(Duration delay, Alarm alarm) = 0;
};

/// The clock that keeps counting while the machine sleeps.
struct ContinuousClockKey {
  using Value = std::shared_ptr<Clock>;
  static Value liveValue();
};

/// The current date.
struct DateKey {
  using Value = std::function<Date()>;
  static Value liveValue();
};

inline Date currentDate() {
  return dependency<DateKey>()();
}

}  // namespace tavoro::platform
