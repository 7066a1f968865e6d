#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/task.h"
#include "support/waiting.h"

namespace tavoro::test {

/// Runs `task` on `queue` to its end: returns its value or throws its error.
template <class T>
T run(Task<T> task, const platform::DispatchQueue& queue = platform::DispatchQueue()) {
  auto outcome = std::make_shared<std::optional<Result<T>>>();
  platform::spawn(platform::DispatchQueue::main(),
                  [outcome, queue, task = std::move(task)]() mutable -> Task<void> {
                    outcome->emplace(co_await platform::resultOf(platform::runOn(queue, std::move(task))));
                  });
  waitUntil([&] { return outcome->has_value(); });
  return valueOrThrow(std::move(**outcome));
}

}  // namespace tavoro::test
