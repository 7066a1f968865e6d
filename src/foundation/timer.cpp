/*
 * Creates background and foreground timers behind one factory interface. The overload that takes
 * an interval turns it into a `TimerSchedule` and calls the virtual overload, so the derived
 * factory decides which kind of timer comes out. The caller owns the result and must keep it,
 * because a destroyed timer stops.
 */
#include "foundation/timer.h"

#include "foundation/timer_implementation.h"
#include "platform/runtime/clock.h"

namespace tavoro::foundation {

using platform::DispatchQueue;

std::unique_ptr<BackgroundTimer> TimerFactory::scheduledTimer(TimeInterval timeInterval, bool repeats,
                                                              DispatchQueue queue, Closure closure) {
  TimerSchedule schedule{.runAt = platform::currentDate() + platform::Date::duration(timeInterval)};
  // The interval is both the first delay and the period: 5 with `repeats` fires after 5 seconds
  // and then every 5.
  if (repeats) schedule.repeating = timeInterval;
  return scheduledTimer(schedule, std::move(queue), std::move(closure));
}

std::unique_ptr<BackgroundTimer> TimerFactoryImplementation::scheduledTimer(TimerSchedule schedule,
                                                                            DispatchQueue queue,
                                                                            Closure closure) {
  return std::make_unique<BackgroundTimerImplementation>(schedule, std::move(queue), std::move(closure));
}

void TimerFactoryImplementation::scheduleAfter(platform::Duration interval, const DispatchQueue& queue,
                                               Closure closure) {
  // Goes straight to the queue, so the foreground factory, which inherits this, does not pause it.
  queue.asyncAfter(interval, std::move(closure));
}

std::unique_ptr<BackgroundTimer> ForegroundTimerFactoryImplementation::scheduledTimer(TimerSchedule schedule,
                                                                                      DispatchQueue queue,
                                                                                      Closure closure) {
  return std::make_unique<ForegroundTimerImplementation>(schedule, std::move(queue), std::move(closure));
}

}  // namespace tavoro::foundation
