#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "foundation/time_interval.h"
#include "platform/runtime/dispatch_queue.h"

namespace tavoro::foundation {

/// A running timer, which stops when it is destroyed. Safe from any thread, and from its own closure.
class BackgroundTimer {
 public:
  virtual ~BackgroundTimer() = default;

  /// True until `invalidate`, also once a one-shot timer has fired.
  virtual bool isValid() const = 0;
  virtual platform::Date nextTime() const = 0;

  /// Releases the closure. Only a firing that has already begun still runs.
  virtual void invalidate() = 0;
};

struct TimerSchedule {
  /// A date in the past means at once.
  platform::Date runAt;
  /// Without a period the timer fires once.
  std::optional<TimeInterval> repeating;
  /// How late a firing may come: by default 10 seconds when repeating, and none otherwise.
  std::optional<platform::Duration> leeway;
};

class TimerFactory {
 public:
  using Closure = std::function<void()>;

  virtual ~TimerFactory() = default;

  [[nodiscard]] virtual std::unique_ptr<BackgroundTimer> scheduledTimer(TimerSchedule schedule,
                                                                        platform::DispatchQueue queue,
                                                                        Closure closure) = 0;

  /// First fires `timeInterval` from now.
  [[nodiscard]] std::unique_ptr<BackgroundTimer> scheduledTimer(TimeInterval timeInterval, bool repeats,
                                                                platform::DispatchQueue queue,
                                                                Closure closure);

  /// Runs `closure` once, which can't be called off.
  virtual void scheduleAfter(platform::Duration interval, const platform::DispatchQueue& queue,
                             Closure closure) = 0;
};

class TimerFactoryCreator {
 public:
  virtual ~TimerFactoryCreator() = default;

  virtual std::shared_ptr<TimerFactory> makeTimerFactory() = 0;
};

/// Makes timers that run whatever the application does.
class TimerFactoryImplementation : public TimerFactory {
 public:
  using TimerFactory::scheduledTimer;
  std::unique_ptr<BackgroundTimer> scheduledTimer(TimerSchedule schedule, platform::DispatchQueue queue,
                                                  Closure closure) override;
  void scheduleAfter(platform::Duration interval, const platform::DispatchQueue& queue,
                     Closure closure) override;
};

/// Makes timers that pause while the application is inactive.
class ForegroundTimerFactoryImplementation : public TimerFactoryImplementation {
 public:
  using TimerFactory::scheduledTimer;
  std::unique_ptr<BackgroundTimer> scheduledTimer(TimerSchedule schedule, platform::DispatchQueue queue,
                                                  Closure closure) override;
};

}  // namespace tavoro::foundation
