#include "foundation/timeout.h"

#include <atomic>

#include "platform/runtime/clock.h"
#include "platform/runtime/event.h"

namespace tavoro::foundation {

namespace {

struct TimeoutCoordinator {
  /// Says whether this was the outcome that decided.
  bool complete(Result<> claimed) {
    if (hasCompleted.exchange(true)) return false;
    outcome = std::move(claimed);
    completed.set();
    return true;
  }

  std::atomic<bool> hasCompleted = false;
  Result<> outcome;
  platform::Event completed;
};

}  // namespace

Error toError(AsyncTimeoutError /*error*/) {
  return {"AsyncTimeoutError", 1, "The operation timed out."};
}

Task<void> detail::raceAgainstClock(platform::Duration limit, std::move_only_function<Task<void>()> operation,
                                    std::function<void()> cancellationHandler) {
  const auto coordinator = std::make_shared<TimeoutCoordinator>();
  const platform::TaskHandle task =
      platform::spawn([coordinator, operation = std::move(operation)]() mutable -> Task<void> {
        coordinator->complete(co_await platform::resultOf(operation()));
      });
  // The time-out is claimed first: otherwise the operation's answer to its cancellation could win.
  const auto cancelAlarm =
      platform::dependency<platform::ContinuousClockKey>()->schedule(limit, [coordinator, task] {
        if (coordinator->complete(failure(AsyncTimeoutError{}))) task.cancel();
      });

  const bool completed = co_await coordinator->completed.wait();
  // A cancellation can reach this task after the outcome was in but before this task woke to it.
  bool cancelled = !completed;
  if (completed) cancelled = co_await platform::isCancelled();
  if (cancelled && cancellationHandler) cancellationHandler();
  if (!completed) co_await coordinator->completed.waitUncancellably();
  cancelAlarm();
  valueOrThrow(coordinator->outcome);
}

}  // namespace tavoro::foundation
