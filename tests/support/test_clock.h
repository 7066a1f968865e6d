#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/runtime/clock.h"

namespace tavoro::test {

/// A clock that moves only when the test says so:
///
///     auto clock = std::make_shared<TestClock>();
///     const auto scope = overrideDependency<ContinuousClockKey>(clock);
class TestClock final : public platform::Clock, public std::enable_shared_from_this<TestClock> {
 public:
  platform::Duration now() const override;
  CancelAlarm schedule(platform::Duration delay, Alarm alarm) override;

  /// Sets off the alarms that fall due, in order, on the calling thread.
  void advance(platform::Duration duration);

  /// Waits until exactly `count` alarms are pending: until the code under test has gone to sleep, or given
  /// up.
  void waitForAlarms(std::size_t count) const;

  /// For a test that ends with alarms pending: their dependencies hold this clock, which would never be
  /// freed.
  void dropAlarms();

 private:
  using DueTimeAndOrder = std::pair<platform::Duration, std::size_t>;

  mutable std::mutex mutex_;
  platform::Duration now_{};
  std::size_t scheduled_ = 0;
  std::map<DueTimeAndOrder, Alarm> alarms_;
};

}  // namespace tavoro::test
