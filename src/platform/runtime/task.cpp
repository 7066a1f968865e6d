/*
 * Starts coroutines on a queue's strand and tracks each through a shared state. `spawn` posts the
 * start, `runBody` awaits the body and reports stray errors, and the completion handler sets
 * `finished`, which `wait` and `join` await. Cancelling sets a flag and then emits the signal on
 * the strand.
 */
#include "platform/runtime/task.h"

#include <atomic>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include "platform/error/runtime_issue.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/event.h"
#include "platform/runtime/scoped_executor.h"
#include "platform/runtime/strand.h"

namespace tavoro::platform {

struct TaskHandle::State {
  explicit State(Strand taskStrand) : strand(std::move(taskStrand)) {}

  const Strand strand;
  std::atomic<bool> cancelled = false;
  asio::cancellation_signal signal;  // touched only on the strand
  Event finished;
};

namespace {

using StatePointer = std::shared_ptr<TaskHandle::State>;

Task<void> runBody(StatePointer state, std::move_only_function<Task<void>()> body) {
  // Asio would otherwise throw at the next `co_await` after a cancellation, and the body could not
  // await anything while cleaning up.
  co_await asio::this_coro::throw_if_cancelled(false);
  // A signal emitted before `co_spawn` connected the slot reached nobody. The flag remembers it,
  // so that the body starts out cancelled.
  if (state->cancelled) state->signal.emit(asio::cancellation_type::terminal);
  try {
    co_await body();
  } catch (...) {
    const Error error = Error::current();
    if (!error.as<CancellationError>())
      reportIssue("A task ended with an error: " + error.localizedDescription());
  }
  // Destroys the captures before `finished` is set, so they are gone when a waiter resumes.
  body = nullptr;
}

// Takes the state by value, so the wait doesn't depend on the handle that began it.
Task<void> waitFor(StatePointer state) {
  co_await state->finished.waitUncancellably();
}

Task<void> joinWith(StatePointer state) {
  const bool finished = co_await state->finished.wait();
  if (finished) co_return;
  TaskHandle(state).cancel();
  co_await state->finished.waitUncancellably();
}

}  // namespace

Error toError(CancellationError /*error*/) {
  return {"CancellationError", 1, "The operation was cancelled."};
}

void TaskHandle::cancel() const {
  if (state_->cancelled.exchange(true)) return;
  // The signal is not thread-safe, hence the hop to the strand.
  asio::dispatch(state_->strand, [state = state_] { state->signal.emit(asio::cancellation_type::terminal); });
}

Task<void> TaskHandle::wait() const {
  return waitFor(state_);
}

Task<void> TaskHandle::join() const {
  return joinWith(state_);
}

TaskHandle spawn(const DispatchQueue& queue, std::move_only_function<Task<void>()> body) {
  auto state = std::make_shared<TaskHandle::State>(strandOf(queue));
  asio::any_io_executor executor = state->strand;
  // The wrapper is needed only when there are overrides to carry from one resumption to the next.
  if (auto values = DependencyValues::current(); !values.empty()) {
    executor = ScopedExecutor(executor, std::move(values));
  }
  asio::post(executor, [executor, state, body = std::move(body)]() mutable {
    auto finish = [state](const std::exception_ptr&) {
      // From here on a late `cancel` emits to an empty slot.
      state->signal.slot().clear();
      state->finished.set();
    };
    asio::co_spawn(executor, runBody(state, std::move(body)),
                   asio::bind_cancellation_slot(state->signal.slot(), std::move(finish)));
  });
  return TaskHandle(std::move(state));
}

TaskHandle spawn(std::move_only_function<Task<void>()> body) {
  return spawn(DispatchQueue(), std::move(body));
}

Task<bool> isCancelled() {
  const asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() != asio::cancellation_type::none;
}

Task<void> sleep(Duration duration) {
  // Shared with the alarm, whose `set` may still be running when this coroutine has resumed and
  // ended.
  auto elapsed = std::make_shared<Event>();
  const auto cancelAlarm =
      dependency<ContinuousClockKey>()->schedule(duration, [elapsed] { elapsed->set(); });
  const bool hasElapsed = co_await elapsed->wait();
  if (hasElapsed) co_return;
  cancelAlarm();
  throw Error(CancellationError{});
}

}  // namespace tavoro::platform
