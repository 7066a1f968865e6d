#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/task.h"

namespace tavoro::platform {

/// A flag that tasks wait for and any thread sets. It must outlive its waits and a running `set`.
class Event {
 public:
  /// Wakes every waiting task, later and on its own queue. Stays set until `reset`.
  void set();
  void reset();

  /// Waits until it is set; false when the task is cancelled.
  Task<bool> wait();
  Task<void> waitUncancellably();

 private:
  struct Waiter;

  auto suspend(bool cancellable);
  void cancel(const std::shared_ptr<Waiter>& waiter);

  std::mutex mutex_;
  bool isSet_ = false;
  std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace tavoro::platform
