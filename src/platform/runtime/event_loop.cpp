#include "platform/runtime/event_loop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <sched.h>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {
namespace {

constexpr unsigned backgroundThreadCount = 4;
std::atomic<unsigned> eventLoopThreadCount = 4;
std::atomic<unsigned> chosenWorkerCount = 0;

/// The worker loop that runs on this thread, if any.
thread_local asio::io_context* ownLoop = nullptr;

struct Loop {
  enum class Kind { shared, worker };

  Loop(unsigned threadCount, Kind kind) : context(static_cast<int>(threadCount)) {
    for (unsigned i = 0; i < threadCount; ++i) {
      std::thread([this, kind] {
        if (kind == Kind::worker) ownLoop = &context;
        context.run();
      }).detach();
    }
  }

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
};

unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
}

std::vector<std::unique_ptr<Loop>>& workers() {
  static Immortal<std::vector<std::unique_ptr<Loop>>> loops([] {
    std::vector<std::unique_ptr<Loop>> made;
    const unsigned chosen = chosenWorkerCount.load();
    for (unsigned i = 0, count = chosen != 0 ? chosen : usableCores(); i < count; ++i)
      made.push_back(std::make_unique<Loop>(1, Loop::Kind::worker));
    return made;
  }());
  return *loops;
}

}  // namespace

asio::io_context& eventLoop() {
  if (ownLoop != nullptr) return *ownLoop;
  static Immortal<Loop> loop(eventLoopThreadCount.load(), Loop::Kind::shared);
  return loop->context;
}

asio::io_context& backgroundLoop() {
  static Immortal<Loop> loop(backgroundThreadCount, Loop::Kind::shared);
  return loop->context;
}

void setEventLoopThreadCount(unsigned count) {
  eventLoopThreadCount = count;
}

void setWorkerCount(unsigned count) {
  chosenWorkerCount = count;
}

unsigned workerCount() {
  return static_cast<unsigned>(workers().size());
}

asio::io_context& workerLoop(unsigned index) {
  return workers().at(index)->context;
}

}  // namespace tavoro::platform
