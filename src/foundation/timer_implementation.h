#pragma once

#include <memory>

#include "foundation/timer.h"
#include "platform/notifications/notification_center.h"

namespace tavoro::foundation {

/// Takes its clock, its current date and its closure's dependencies from its creator. Firings that fall due
/// while it is suspended, or while its queue is busy, become one.
class BackgroundTimerImplementation : public BackgroundTimer {
 public:
  BackgroundTimerImplementation(TimerSchedule schedule, platform::DispatchQueue queue,
                                TimerFactory::Closure closure);
  BackgroundTimerImplementation(const BackgroundTimerImplementation&) = delete;
  BackgroundTimerImplementation& operator=(const BackgroundTimerImplementation&) = delete;
  ~BackgroundTimerImplementation() override;

  bool isValid() const override;
  platform::Date nextTime() const override;
  void invalidate() override;

  /// An allowance only: a firing is never held back on purpose.
  platform::Duration leeway() const;

  /// One `resume` undoes any number of these.
  void suspend();
  void resume();

 protected:
  class Source;

  const std::shared_ptr<Source> source_;
};

class ForegroundTimerImplementation final : public BackgroundTimerImplementation {
 public:
  ForegroundTimerImplementation(TimerSchedule schedule, platform::DispatchQueue queue,
                                TimerFactory::Closure closure);

 private:
  platform::NotificationToken suspendOn(std::string_view notification, bool suspended);

  platform::NotificationToken willBecomeActive_;
  platform::NotificationToken willResignActive_;
};

}  // namespace tavoro::foundation
