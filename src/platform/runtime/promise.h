#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/runtime/event.h"

namespace tavoro::platform {

/// Turns a callback into an awaited call: hand a copy to the callback and await `value()`. The first outcome
/// decides and later ones are ignored. Safe from any thread; one task awaits it, once.
template <class T = void>
class Promise {
 public:
  /// Says whether this was the outcome that decided.
  bool resume(Result<T> outcome = {}) const {
    const std::lock_guard lock(state_->mutex);
    if (state_->outcome) return false;
    state_->outcome.emplace(std::move(outcome));
    state_->decided.set();
    return true;
  }

  /// Returns the value or throws the error. A cancellation that comes first decides for `CancellationError`.
  Task<T> value() const { return await(*this); }

 private:
  struct State {
    std::mutex mutex;
    std::optional<Result<T>> outcome;
    Event decided;
  };

  static Task<T> await(Promise self) {
    const bool decided = co_await self.state_->decided.wait();
    if (!decided) self.resume(failure(CancellationError{}));
    co_return valueOrThrow(std::move(*self.state_->outcome));
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tavoro::platform
