/*
 * Runs a closure on a queue at a set time, once or repeatedly. An alarm on the clock calls
 * `enqueueFiring`, which queues a block; there `beginFiring` decides under the lock whether the
 * closure runs, and arms a repeating timer again. The timer object only holds a `Source`, which
 * pending alarms and queued blocks keep alive, so its destructor has to cancel explicitly.
 * Suspension stops no alarm: it turns the firing away and remembers it until the timer resumes.
 */
#include "foundation/timer_implementation.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/runtime/clock.h"

namespace tavoro::foundation {

using platform::Date;
using platform::DispatchQueue;
using platform::Duration;
using Closure = TimerFactory::Closure;

/// The part of a timer that its alarms and its queued firing share, and that may outlive it.
class BackgroundTimerImplementation::Source : public std::enable_shared_from_this<Source> {
 public:
  // The date becomes a deadline on the continuous clock once, here, so later changes to the system
  // date do not move it.
  Source(TimerSchedule timerSchedule, DispatchQueue queue, Closure closure)
      : schedule(timerSchedule),
        queue_(std::move(queue)),
        closure_(std::make_shared<const Closure>(std::move(closure))),
        nextTime_(schedule.runAt),
        deadline_(clock_->now() + asDelay((schedule.runAt - platform::currentDate()).count())) {}

  void start() {
    const std::lock_guard lock(mutex_);
    arm();
  }

  void setSuspended(bool suspended) {
    const std::lock_guard lock(mutex_);
    isSuspended_ = suspended;
    // However long the pause, one firing makes up for it, since a repeating timer is not armed
    // again while suspended.
    if (!suspended && std::exchange(hasMissedFiring_, false)) enqueueFiring();
  }

  void cancel() {
    std::shared_ptr<const Closure> released;  // after the lock, because it may own the timer
    const std::lock_guard lock(mutex_);
    released.swap(closure_);
    cancelAlarm_();
  }

  bool isValid() {
    const std::lock_guard lock(mutex_);
    return closure_ != nullptr;
  }

  Date nextTime() {
    const std::lock_guard lock(mutex_);
    return nextTime_;
  }

  const TimerSchedule schedule;

 private:
  void arm() {
    const Duration delay = deadline_ - clock_->now();
    auto alarm = [source = shared_from_this()] { source->enqueueFiring(); };
    if (delay <= Duration::zero()) return alarm();
    cancelAlarm_ = clock_->schedule(delay, std::move(alarm));
  }

  // Takes no lock itself, because `arm` and `setSuspended` call it with `mutex_` held.
  void enqueueFiring() {
    const platform::DependencyScope scope(dependencies_);
    queue_.async([source = shared_from_this()] {
      // The closure runs without the lock, so it can call the timer's own methods.
      if (const auto closure = source->beginFiring()) (*closure)();
    });
  }

  /// The closure, when it is to run now.
  std::shared_ptr<const Closure> beginFiring() {
    const Date now = platform::currentDate();
    const std::lock_guard lock(mutex_);
    hasMissedFiring_ = isSuspended_;
    if (isSuspended_ || !closure_) return nullptr;
    if (schedule.repeating) {
      nextTime_ = now + Date::duration(*schedule.repeating);
      // At least one tick, because the period is a divisor below.
      const Duration period = std::max(asDelay(*schedule.repeating), Duration(1));
      // Moves to the next multiple of the period and skips those missed: deadline 100, period 10
      // and clock 125 give 130.
      deadline_ += period * ((clock_->now() - deadline_) / period + 1);
      // Armed before the closure runs, so a slow closure does not push back the next deadline.
      arm();
    }
    // The caller's share keeps the closure alive even if it cancels its own timer.
    return closure_;
  }

  const platform::DependencyValues dependencies_ = platform::DependencyValues::current();
  const std::shared_ptr<platform::Clock> clock_ = platform::dependency<platform::ContinuousClockKey>();
  const DispatchQueue queue_;

  std::mutex mutex_;
  std::shared_ptr<const Closure> closure_;  // null once cancelled
  Date nextTime_;
  Duration deadline_;
  platform::Clock::CancelAlarm cancelAlarm_ = [] {};
  bool isSuspended_ = false;
  bool hasMissedFiring_ = false;
};

BackgroundTimerImplementation::BackgroundTimerImplementation(TimerSchedule schedule, DispatchQueue queue,
                                                             Closure closure)
    : source_(std::make_shared<Source>(schedule, std::move(queue), std::move(closure))) {
  // Can't be done in the constructor of `Source`: `shared_from_this` needs an owning `shared_ptr`
  // first.
  source_->start();
}

BackgroundTimerImplementation::~BackgroundTimerImplementation() {
  source_->cancel();
}

bool BackgroundTimerImplementation::isValid() const {
  return source_->isValid();
}

Date BackgroundTimerImplementation::nextTime() const {
  return source_->nextTime();
}

void BackgroundTimerImplementation::invalidate() {
  source_->cancel();
}

Duration BackgroundTimerImplementation::leeway() const {
  const TimerSchedule& schedule = source_->schedule;
  return schedule.leeway.value_or(std::chrono::seconds(schedule.repeating ? 10 : 0));
}

void BackgroundTimerImplementation::suspend() {
  source_->setSuspended(true);
}

void BackgroundTimerImplementation::resume() {
  source_->setSuspended(false);
}

ForegroundTimerImplementation::ForegroundTimerImplementation(TimerSchedule schedule, DispatchQueue queue,
                                                             Closure closure)
    : BackgroundTimerImplementation(schedule, std::move(queue), std::move(closure)),
      willBecomeActive_(suspendOn(platform::applicationWillBecomeActiveNotification, false)),
      willResignActive_(suspendOn(platform::applicationWillResignActiveNotification, true)) {}

platform::NotificationToken ForegroundTimerImplementation::suspendOn(std::string_view notification,
                                                                     bool suspended) {
  // Captures the source and not `this`, so the observer does not touch a timer that is being
  // destroyed.
  return platform::NotificationCenter::default_().addObserver(
      notification,
      [source = source_, suspended](const platform::Notification&) { source->setSuspended(suspended); });
}

}  // namespace tavoro::foundation
