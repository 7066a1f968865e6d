/*
 * Parks coroutines by keeping their completion handlers in a list, which one mutex guards together
 * with the flag. A waiter leaves the list through `set`, with true, or through `cancel`, with
 * false.
 */
#include "platform/runtime/event.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tavoro::platform {

namespace asio = boost::asio;

struct Event::Waiter {
  using Handler = asio::async_result<asio::use_awaitable_t<>, void(bool)>::handler_type;

  void resume(bool wasSet) {
    const auto executor = handler.get_executor();
    // Posted rather than called, since callers may hold `mutex_` and the resumed coroutine could
    // use this event at once.
    asio::post(executor, [handler = std::move(handler), wasSet]() mutable { handler(wasSet); });
  }

  Handler handler;
};

auto Event::suspend(bool cancellable) {
  auto enqueue = [this, cancellable](Waiter::Handler handler) {
    auto slot = handler.get_cancellation_slot();
    auto waiter = std::make_shared<Waiter>(Waiter{std::move(handler)});
    if (cancellable && slot.is_connected())
      slot.assign([this, waiter](asio::cancellation_type) { cancel(waiter); });
    const std::lock_guard lock(mutex_);
    if (isSet_) return waiter->resume(true);
    waiters_.push_back(std::move(waiter));
  };
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(enqueue, asio::use_awaitable);
}

void Event::cancel(const std::shared_ptr<Waiter>& waiter) {
  const std::lock_guard lock(mutex_);
  // When `set` has already taken the waiter, nothing is erased and the late cancellation is
  // dropped, so the handler is called only once.
  if (std::erase(waiters_, waiter) != 0) waiter->resume(false);
}

void Event::set() {
  std::unique_lock lock(mutex_);
  isSet_ = true;
  const auto woken = std::exchange(waiters_, {});
  lock.unlock();
  for (const auto& waiter : woken) waiter->resume(true);
}

void Event::reset() {
  const std::lock_guard lock(mutex_);
  isSet_ = false;
}

Task<bool> Event::wait() {
  const asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  // A cancellation that came before this wait will not signal the slot again, so it has to be
  // looked up here.
  if (state.cancelled() != asio::cancellation_type::none) co_return false;
  co_return co_await suspend(true);
}

Task<void> Event::waitUncancellably() {
  co_await suspend(false);
}

}  // namespace tavoro::platform
