/*
 * Simulates time for tests: alarms wait in a map sorted by due time and then by order of
 * scheduling, and run only when `advance` reaches them. One mutex guards the clock's state.
 */
#include "support/test_clock.h"

#include "support/waiting.h"

namespace tavoro::test {

using platform::Duration;

Duration TestClock::now() const {
  const std::lock_guard lock(mutex_);
  return now_;
}

TestClock::CancelAlarm TestClock::schedule(Duration delay, Alarm alarm) {
  const std::lock_guard lock(mutex_);
  const DueTimeAndOrder key{now_ + delay, scheduled_++};
  alarms_.emplace(key, std::move(alarm));
  wakeWaiter();
  return [weakSelf = weak_from_this(), key] {
    const auto self = weakSelf.lock();
    if (!self) return;
    std::unique_lock lock(self->mutex_);
    // The extracted node outlives the unlocking, so what the alarm captured is destroyed without
    // the mutex held.
    const auto dropped = self->alarms_.extract(key);
    lock.unlock();
    wakeWaiter();
  };
}

void TestClock::advance(Duration duration) {
  std::unique_lock lock(mutex_);
  const Duration end = now_ + duration;
  while (!alarms_.empty() && alarms_.begin()->first.first <= end) {
    auto due = alarms_.extract(alarms_.begin());
    now_ = std::max(now_, due.key().first);
    // Unlocked, because an alarm may schedule or cancel others. One that it schedules for no later
    // than `end` runs in this same call.
    lock.unlock();
    std::exchange(due.mapped(), nullptr)();
    lock.lock();
  }
  now_ = end;
}

void TestClock::dropAlarms() {
  std::unique_lock lock(mutex_);
  const auto dropped = std::exchange(alarms_, {});
  lock.unlock();
}

void TestClock::waitForAlarms(std::size_t count) const {
  waitUntil([&] {
    const std::lock_guard lock(mutex_);
    return alarms_.size() == count;
  });
}

}  // namespace tavoro::test
