#pragma once

#include <utility>

#include "platform/effect/effect.h"

namespace tavoro::foundation {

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
