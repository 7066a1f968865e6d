#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/effect/effect.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/main_queue.h"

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

/// The effect that, once started, sends the action that the coroutine `reinjecting` makes of each element of
/// the stream `to()`, one after another. It ends with the stream, or with the first error.
template <class Action, class MakeStream, class Reinject>
platform::Effect<Action> listen(MakeStream to, Reinject reinjecting,
                                typename platform::Effect<Action>::ErrorHandler catch_ = nullptr) {
  auto operation = [to, reinjecting](typename platform::Effect<Action>::Send send) -> Task<void> {
    auto stream = to();
    while (true) {
      auto element = co_await stream.next();
      if (!element) co_return;
      send(co_await reinjecting(*std::move(element)));
    }
  };
  return platform::Effect<Action>::run(std::move(operation), std::move(catch_));
}

}  // namespace tavoro::foundation
