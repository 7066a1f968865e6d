#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "platform/error/error.h"
#include "platform/runtime/dispatch_queue.h"

namespace tavoro::platform {

/// An asynchronous call. It starts when it is awaited or spawned, so it takes its arguments by value. It
/// stays on the queue of the task that awaits it, and fails by throwing `Error`.
///
/// g++ 12.2 silently miscompiles two things. Name a lambda or an aggregate before it goes into a `co_await`
/// expression. And never await in the condition of an `if`, `while` or `switch`, which can corrupt the
/// coroutine's frame: name the result first.
template <class T = void>
using Task = boost::asio::awaitable<T>;

/// What a wait throws when its task is cancelled.
struct CancellationError {
  bool operator==(const CancellationError&) const = default;
};
Error toError(CancellationError error);

/// A running task. Dropping the handle lets the task run on. Safe from any thread.
class TaskHandle {
 public:
  struct State;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  /// Cancellation is a request: it ends the wait that the task is in and every later wait of this runtime,
  /// but the task itself runs on to its end, so that it can clean up.
  void cancel() const;

  /// Waits for the task's end, also when the caller is cancelled.
  Task<void> wait() const;

  /// As `wait`, but a cancellation of the caller is passed on to the task.
  Task<void> join() const;

 private:
  std::shared_ptr<State> state_;
};

/// Starts `body` on `queue`, never inside this call, with the caller's dependencies. `body` and its captures
/// live until the task ends. An error that escapes it, other than its cancellation, is a runtime issue.
TaskHandle spawn(const DispatchQueue& queue, std::move_only_function<Task<void>()> body);

/// Starts `body` on a queue of its own.
TaskHandle spawn(std::move_only_function<Task<void>()> body);

/// Whether the calling task has been cancelled.
Task<bool> isCancelled();

/// Waits on the continuous clock. Throws `CancellationError`.
Task<void> sleep(Duration duration);

/// The outcome of `task` as a value, for where a `catch` block would have to `co_await`.
template <class T>
Task<Result<T>> resultOf(Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return Result<T>();
    } else {
      co_return co_await std::move(task);
    }
  } catch (...) {
    co_return failure(Error::current());
  }
}

/// Runs `task` on `queue` and comes back with its outcome: the way into an actor. Cancellation follows it.
template <class T>
Task<T> runOn(DispatchQueue queue, Task<T> task) {
  std::optional<Result<T>> outcome;
  const TaskHandle child =
      spawn(queue, [&]() -> Task<void> { outcome.emplace(co_await resultOf(std::move(task))); });
  co_await child.join();
  co_return valueOrThrow(std::move(*outcome));
}

}  // namespace tavoro::platform

namespace tavoro {
using platform::Task;
}
