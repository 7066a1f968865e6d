/*
 * Runs one Asio loop on the thread that calls in: until stopped, until a condition holds, or just
 * for the work that is ready. An eventfd tells a foreign event loop that work has been queued.
 */
#include "platform/runtime/main_queue.h"

#include <atomic>
#include <cerrno>

#include <boost/asio/executor_work_guard.hpp>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/dependencies/dependencies.h"
#include "platform/error/error.h"
#include "platform/runtime/strand.h"

namespace tavoro::platform {
namespace {

std::atomic<int> wakeDescriptor = -1;

}  // namespace

asio::io_context& mainLoop() {
  static Immortal<asio::io_context> loop(1);
  // Without this guard `run()` would return as soon as the queue was empty.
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
  // A stopped loop returns from `run()` at once until it is restarted.
  mainLoop().restart();
}

void stopMainQueue() {
  DispatchQueue::main().async([] { mainLoop().stop(); });
}

bool runMainQueueUntil(const std::function<bool()>& isDone, Duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!isDone()) {
    const DependencyScope noOverrides({});
    // Zero means that the deadline passed or the loop was stopped, so the condition is asked one
    // last time.
    if (mainLoop().run_one_until(deadline) == 0) return isDone();
  }
  return true;
}

void drainMainQueue() {
  // Reset before polling: work queued during the poll makes the descriptor readable again, where a
  // later read would swallow that announcement.
  if (eventfd_t count = 0; wakeDescriptor >= 0) ::eventfd_read(wakeDescriptor, &count);
  const DependencyScope noOverrides({});
  mainLoop().poll();
}

int mainQueueDescriptor() {
  static const int descriptor = [] {
    // Readable at first, for the work that is already waiting.
    const int created = ::eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    if (created < 0) throw Error::posix(errno, "eventfd");
    return wakeDescriptor = created;
  }();
  return descriptor;
}

void announceWork(const asio::io_context& loop) {
  if (const int descriptor = wakeDescriptor; descriptor >= 0 && &loop == &mainLoop())
    ::eventfd_write(descriptor, 1);
}

}  // namespace tavoro::platform
