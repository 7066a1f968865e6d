#include "api/pipeline/gate.h"

namespace tavoro::api {

Gate::Pass Gate::tryEnter(Visitor& visitor) {
  if (holder_ != nullptr) return nullptr;
  holder_ = &visitor;
  return Pass(this);
}

Task<Gate::Pass> Gate::enter(Visitor& visitor) {
  if (holder_ == nullptr) co_return tryEnter(visitor);
  if (isHeldUpBy(visitor)) co_return nullptr;
  Waiter waiter{visitor};
  waiters_.push_back(&waiter);
  visitor.awaited_ = this;
  co_await waiter.admitted.waitUncancellably();
  co_return Pass(this);
}

bool Gate::isHeldUpBy(const Visitor& visitor) const {
  for (const Gate* gate = this; gate != nullptr; gate = gate->holder_->awaited_) {
    if (gate->holder_ == &visitor) return true;
  }
  return false;
}

void Gate::leave() {
  holder_ = nullptr;
  if (waiters_.empty()) return;
  Waiter& next = *waiters_.front();
  waiters_.pop_front();
  holder_ = &next.visitor;
  next.visitor.awaited_ = nullptr;
  next.admitted.set();
}

}  // namespace tavoro::api
