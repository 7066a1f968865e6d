#include "platform/runtime/main_queue.h"

#include <boost/asio/executor_work_guard.hpp>
#include <unistd.h>

#include "platform/dependencies/dependencies.h"
#include "platform/runtime/strand.h"

namespace tavoro::platform {

asio::io_context& mainLoop() {
  static Immortal<asio::io_context> loop(1);
  static Immortal<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning(
      loop->get_executor());
  return *loop;
}

bool isMainThread() {
  return ::gettid() == ::getpid();
}

void runMainQueue() {
  const DependencyScope noOverrides({});
  mainLoop().run();
  mainLoop().restart();
}

void stopMainQueue() {
  DispatchQueue::main().async([] { mainLoop().stop(); });
}

bool runMainQueueUntil(const std::function<bool()>& isDone, Duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!isDone()) {
    const DependencyScope noOverrides({});
    if (mainLoop().run_one_until(deadline) == 0) return isDone();
  }
  return true;
}

void drainMainQueue() {
  const DependencyScope noOverrides({});
  mainLoop().poll();
}

}  // namespace tavoro::platform
