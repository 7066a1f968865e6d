#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/runtime/async_stream.h"
#include "platform/runtime/clock.h"

namespace tavoro::foundation {

struct AsyncSequenceTimeoutError {
  bool operator==(const AsyncSequenceTimeoutError&) const = default;
};
Error toError(AsyncSequenceTimeoutError error);

struct WaitOptions {
  /// How often the latest element and the deadline are tested again. The first test waits for the first
  /// element and the first period.
  platform::Duration every;
  std::shared_ptr<platform::Clock> on;
  /// Counted from the call.
  platform::Duration deadline;
  bool performOperationOnDeadlineHit = false;
};

using WaitOperation = std::move_only_function<Task<void>()>;

namespace detail {
/// An element, bound to the test that it has to pass.
using Condition = std::function<bool()>;
Task<void> when(platform::AsyncStream<Condition> conditions, WaitOptions options, WaitOperation operation);
}  // namespace detail

/// Runs `operation` once the latest element of `sequence` passes `willMatch`. At the deadline it throws
/// `AsyncSequenceTimeoutError` or runs it anyway. A sequence that ends without any element ends the wait.
template <class T, class Predicate>
Task<void> when(platform::AsyncStream<T> sequence, Predicate willMatch, WaitOptions options,
                WaitOperation operation) {
  auto bind = [test = std::make_shared<Predicate>(std::move(willMatch))](T element) -> detail::Condition {
    return [test, element = std::move(element)] { return (*test)(element); };
  };
  return detail::when(std::move(sequence).map(bind), std::move(options), std::move(operation));
}

template <class T>
Task<void> whenEquals(platform::AsyncStream<T> sequence, std::type_identity_t<T> value, WaitOptions options,
                      WaitOperation operation) {
  auto equals = [value = std::move(value)](const T& element) { return element == value; };
  return when(std::move(sequence), std::move(equals), std::move(options), std::move(operation));
}

}  // namespace tavoro::foundation
