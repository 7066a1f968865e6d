#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/task.h"

namespace tavoro::foundation {

struct AsyncTimeoutError {
  bool operator==(const AsyncTimeoutError&) const = default;
};
Error toError(AsyncTimeoutError error);

namespace detail {
Task<void> raceAgainstClock(platform::Duration limit, std::move_only_function<Task<void>()> operation,
                            std::function<void()> cancellationHandler);
}

/// The outcome of the coroutine `perform`, or `AsyncTimeoutError` once `limit` has passed on the continuous
/// clock. `perform` runs in a task of its own, which a time-out cancels and does not wait for: it must own
/// what it uses. A cancellation of the caller, also one from before the call, only calls
/// `cancellationHandler`, once.
template <class Perform, class T = typename std::invoke_result_t<Perform&>::value_type>
Task<T> withTimeout(platform::Duration limit, Perform perform,
                    std::function<void()> cancellationHandler = {}) {
  auto outcome = std::make_shared<std::optional<Result<T>>>();
  auto operation = [outcome, perform = std::move(perform)]() mutable -> Task<void> {
    outcome->emplace(co_await platform::resultOf(perform()));
  };
  co_await detail::raceAgainstClock(limit, std::move(operation), std::move(cancellationHandler));
  co_return valueOrThrow(std::move(**outcome));
}

}  // namespace tavoro::foundation
