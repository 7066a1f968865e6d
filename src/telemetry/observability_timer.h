#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/runtime/clock.h"

namespace tavoro::telemetry {

/// Calls its ticker on the main queue, once in every interval. Own it through a `shared_ptr`; it stops when
/// it is dropped. Safe from any thread.
class ObservabilityTimer : public std::enable_shared_from_this<ObservabilityTimer> {
 public:
  explicit ObservabilityTimer(platform::Duration interval = std::chrono::seconds(15)) : interval_(interval) {}
  ~ObservabilityTimer() { stop(); }

  /// A tick that finds no ticker stops the timer.
  void setTicker(std::function<void()> ticker);

  /// Starts the interval afresh. Does nothing without a ticker.
  void start();
  void stop();
  bool isRunning() const;

 private:
  void arm();
  void disarm();
  void tick(unsigned run);

  const platform::Duration interval_;
  const platform::DependencyValues dependencies_ = platform::DependencyValues::current();
  const std::shared_ptr<platform::Clock> clock_ = platform::dependency<platform::ContinuousClockKey>();

  mutable std::mutex mutex_;
  std::function<void()> ticker_;
  platform::Clock::CancelAlarm cancelAlarm_;
  /// Tells a tick that was already on its way from those of a later start.
  unsigned run_ = 0;
};

}  // namespace tavoro::telemetry
