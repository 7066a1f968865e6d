#pragma once

#include <functional>
#include <utility>

#include "platform/runtime/task.h"

namespace tavoro::platform {

/// Asynchronous work that feeds actions to a store. Nothing happens until it is started.
template <class Action>
class Effect {
 public:
  using Send = std::function<void(Action)>;
  using Operation = std::function<Task<void>(Send)>;
  using ErrorHandler = std::function<Task<void>(Error, Send)>;

  /// An error of `operation`, other than its cancellation, goes to `catch_`; without one it is a runtime
  /// issue.
  static Effect run(Operation operation, ErrorHandler catch_ = nullptr) {
    return Effect(std::move(operation), std::move(catch_));
  }

  /// Runs the work on the main queue, where stores live.
  TaskHandle start(Send send) const {
    return spawn(DispatchQueue::main(), [effect = *this, send = std::move(send)]() -> Task<void> {
      const Result<> outcome = co_await resultOf(effect.operation_(send));
      if (outcome || outcome.error().is(CancellationError{})) co_return;
      if (!effect.catch_) throw Error(outcome.error());
      co_await effect.catch_(outcome.error(), send);
    });
  }

 private:
  Effect(Operation operation, ErrorHandler handler)
      : operation_(std::move(operation)), catch_(std::move(handler)) {}

  Operation operation_;
  ErrorHandler catch_;
};

}  // namespace tavoro::platform
