/*
 * Implements a reader-writer lock whose deferred barriers are run by whoever enters next, on that
 * thread, before it gets its own access. An asynchronous barrier is only put on a list; an empty
 * read posted to the worker makes sure that it runs even if nobody else comes.
 */
#include "foundation/concurrent_queue.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "foundation/atomic.h"
#include "platform/dependencies/dependencies.h"
#include "platform/runtime/dispatch_queue.h"

namespace tavoro::foundation {

struct ConcurrentQueue::State {
  using Barriers = std::vector<std::move_only_function<void()>>;

  explicit State(std::string label) : worker(platform::DispatchQueue::background(std::move(label))) {}

  // Whoever comes next runs the barriers that are still waiting, so nobody ever waits for the worker.
  template <class Lock>
  Lock enter() {
    // Held until access is granted and released on return, so the work itself runs without it and
    // readers can overlap.
    const std::lock_guard turn(entrance);
    // The list is swapped out under its own lock, which is free again while the barriers run, so
    // adding another never waits for them.
    for (auto& barrier : waiting.mutate([](Barriers& barriers) { return std::exchange(barriers, {}); })) {
      const std::lock_guard alone(access);
      barrier();
    }
    return Lock(access);
  }

  const platform::DispatchQueue worker;
  std::mutex entrance;  // held while waiting for access, so that readers can't overtake a barrier
  std::shared_mutex access;
  Atomic<Barriers> waiting;
};

ConcurrentQueue::ConcurrentQueue(std::string label) : state_(std::make_shared<State>(std::move(label))) {}

void ConcurrentQueue::sync(const std::function<void()>& work) const {
  const auto lock = state_->enter<std::shared_lock<std::shared_mutex>>();
  work();
}

void ConcurrentQueue::syncBarrier(const std::function<void()>& work) const {
  const auto lock = state_->enter<std::unique_lock<std::shared_mutex>>();
  work();
}

void ConcurrentQueue::asyncBarrier(std::move_only_function<void()> work) const {
  // The dependencies are captured here, on the caller's thread, because the barrier may run on
  // another.
  auto barrier = [values = platform::DependencyValues::current(), work = std::move(work)]() mutable {
    const platform::DependencyScope scope(std::move(values));
    work();
  };
  // Must come before the post: a worker that ran first would find the list without this barrier.
  state_->waiting.mutate([&](State::Barriers& barriers) { barriers.emplace_back(std::move(barrier)); });
  state_->worker.async([queue = *this] { queue.sync([] {}); });
}

const std::string& ConcurrentQueue::label() const {
  return state_->worker.label();
}

}  // namespace tavoro::foundation
