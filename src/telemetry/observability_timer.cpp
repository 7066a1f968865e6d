/*
 * Builds a repeating timer from single alarms: an alarm hops to the main queue, where tick() arms
 * the next one and then calls the ticker. One mutex guards the ticker, the cancel handle and the
 * run number, and arm() and disarm() must be called with it held.
 */
#include "telemetry/observability_timer.h"

#include <utility>

#include "platform/runtime/dispatch_queue.h"

namespace tavoro::telemetry {

void ObservabilityTimer::setTicker(std::function<void()> ticker) {
  const std::lock_guard lock(mutex_);
  ticker_ = std::move(ticker);
}

void ObservabilityTimer::start() {
  const std::lock_guard lock(mutex_);
  if (!ticker_) return;
  disarm();
  arm();
}

void ObservabilityTimer::stop() {
  const std::lock_guard lock(mutex_);
  disarm();
}

bool ObservabilityTimer::isRunning() const {
  const std::lock_guard lock(mutex_);
  return cancelAlarm_ != nullptr;
}

void ObservabilityTimer::arm() {
  cancelAlarm_ = clock_->schedule(interval_, [timer = weak_from_this(), run = run_] {
    platform::DispatchQueue::main().async([timer, run] {
      if (const auto self = timer.lock()) self->tick(run);
    });
  });
}

void ObservabilityTimer::disarm() {
  // Cancelling cannot recall a tick already queued on the main queue; the new number makes that
  // tick return early.
  ++run_;
  if (const auto cancel = std::exchange(cancelAlarm_, nullptr)) cancel();
}

void ObservabilityTimer::tick(unsigned run) {
  std::unique_lock lock(mutex_);
  if (run != run_) return;
  if (!ticker_) return disarm();
  arm();
  // Copied, then called without the lock, so that the ticker may itself call start(), stop() or
  // setTicker() without deadlocking.
  const std::function<void()> ticker = ticker_;
  lock.unlock();
  const platform::DependencyScope scope(dependencies_);
  ticker();
}

}  // namespace tavoro::telemetry
