#include "platform/runtime/event_loop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/strand.hpp>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {
namespace {

constexpr unsigned backgroundThreadCount = 4;
std::atomic<unsigned> eventLoopThreadCount = 4;
std::atomic<unsigned> chosenWorkerCount = 0;

/// The worker loop that runs on this thread, if any.
thread_local asio::io_context* ownLoop = nullptr;

/// Asio keeps the state of each descriptor that a loop has watched, to use again, and never frees it. Made
/// one by one as flows come and go, those states would each hold a page of the flows' freed memory; made
/// together before the first flow, they fill a few pages of their own.
constexpr int descriptorStatesReserved = 1024;

void reserveDescriptorStates(asio::io_context& loop) {
  const int event = ::eventfd(0, EFD_CLOEXEC);
  if (event < 0) return;
  std::vector<asio::posix::stream_descriptor> descriptors;
  descriptors.reserve(descriptorStatesReserved);
  for (int i = 0; i < descriptorStatesReserved; ++i) {
    const int copy = ::fcntl(event, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) break;
    descriptors.emplace_back(loop, copy);
  }
  ::close(event);
}

/// Asio's strands on one loop share a pool of 193 locks, each made by the first strand that draws it and
/// kept. Drawn one by one as flows make their queues and timers, the locks would each hold a page of the
/// flows' freed memory, as descriptor states would. A strand draws by its address and a count, so strands
/// made and dropped one after another before the first flow draw them all: any 2,048 in a row do where the
/// address repeats, and 4,096 miss one only with a chance of about 1 in 10 million where it does not.
constexpr int strandsDrawingLocks = 4096;

void reserveStrandLocks(asio::io_context& loop) {
  for (int i = 0; i < strandsDrawingLocks; ++i) static_cast<void>(asio::make_strand(loop));
}

struct Loop {
  enum class Kind { shared, worker };

  /// `name` is its threads', as `top -H` shows them: at most 15 bytes.
  Loop(unsigned threadCount, Kind kind, std::string name) : context(static_cast<int>(threadCount)) {
    if (kind == Kind::worker) {
      reserveDescriptorStates(context);
      reserveStrandLocks(context);
    }
    for (unsigned i = 0; i < threadCount; ++i) {
      std::thread([this, kind, name] {
        ::pthread_setname_np(::pthread_self(), name.c_str());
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
      made.push_back(std::make_unique<Loop>(1, Loop::Kind::worker, "worker " + std::to_string(i)));
    return made;
  }());
  return *loops;
}

}  // namespace

asio::io_context& eventLoop() {
  if (ownLoop != nullptr) return *ownLoop;
  static Immortal<Loop> loop(eventLoopThreadCount.load(), Loop::Kind::shared, "event loop");
  return loop->context;
}

asio::io_context& backgroundLoop() {
  static Immortal<Loop> loop(backgroundThreadCount, Loop::Kind::shared, "background");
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
