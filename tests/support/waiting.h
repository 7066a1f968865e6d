#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A test waits for events, never for time to pass. The main queue runs while it waits.
namespace tavoro::test {

/// How long a test waits for something that should happen at once.
inline constexpr std::chrono::seconds patience{30};

/// Waits until `condition` holds, asking again after each `wakeWaiter()`. Throws when patience runs out.
void waitUntil(const std::function<bool()>& condition);

/// Tells `waitUntil` that something has changed. Safe from any thread.
void wakeWaiter();

/// Collects values from any thread for the test to wait for. Copies share them; a copy serves as a callback.
template <class T>
class Recorder {
 public:
  void operator()(T value) const {
    const std::lock_guard lock(state_->mutex);
    state_->values.push_back(std::move(value));
    wakeWaiter();
  }

  std::vector<T> values() const {
    const std::lock_guard lock(state_->mutex);
    return state_->values;
  }

  /// All the values, once there are at least `count`.
  std::vector<T> waitFor(std::size_t count) const {
    waitUntil([&] {
      const std::lock_guard lock(state_->mutex);
      return state_->values.size() >= count;
    });
    return values();
  }

  T waitForFirst() const { return waitFor(1).front(); }

 private:
  struct State {
    std::mutex mutex;
    std::vector<T> values;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tavoro::test
