#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tavoro::foundation {

/// A reader-writer lock that keeps the order of arrival: a barrier runs alone, after all that came before it
/// and before all that comes later. Copies name the same queue. Work must not use its own queue.
class ConcurrentQueue {
 public:
  explicit ConcurrentQueue(std::string label);

  /// Runs `work` now, side by side with other such work.
  void sync(const std::function<void()>& work) const;
  void syncBarrier(const std::function<void()>& work) const;

  /// Returns at once. `work` runs later, on any thread, with the caller's dependencies.
  void asyncBarrier(std::move_only_function<void()> work) const;

  const std::string& label() const;

 private:
  struct State;

  std::shared_ptr<State> state_;
};

}  // namespace tavoro::foundation
