#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/runtime/main_queue.h"
#include "platform/runtime/task.h"

namespace tavoro::foundation {

/// Runs `closure` now when this is the main thread, and later on the main queue otherwise.
inline void executeOnUIThread(platform::DispatchQueue::Work closure) {
  if (platform::isMainThread()) return closure();
  platform::DispatchQueue::main().async(std::move(closure));
}

/// Starts the coroutine `operation` on the main queue, and there calls either `success` with its value or
/// `failure` with its error.
template <class Operation, class Success>
void executeOnUIThread(Operation operation, Success success, std::function<void(const Error&)> failure) {
  platform::spawn(platform::DispatchQueue::main(),
                  [operation = std::move(operation), success = std::move(success),
                   failure = std::move(failure)]() mutable -> Task<void> {
                    auto outcome = co_await platform::resultOf(operation());
                    if (!outcome) {
                      failure(outcome.error());
                    } else if constexpr (std::is_void_v<decltype(*outcome)>) {
                      success();
                    } else {
                      success(*std::move(outcome));
                    }
                  });
}

}  // namespace tavoro::foundation
