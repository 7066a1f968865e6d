#include "platform/runtime/event_loop.h"

#include <atomic>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {
namespace {

constexpr unsigned backgroundThreadCount = 4;
std::atomic<unsigned> eventLoopThreadCount = 4;

struct Loop {
  explicit Loop(unsigned threadCount) : context(static_cast<int>(threadCount)) {
    for (unsigned i = 0; i < threadCount; ++i) std::thread([this] { context.run(); }).detach();
  }

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
};

}  // namespace

asio::io_context& eventLoop() {
  static Immortal<Loop> loop(eventLoopThreadCount.load());
  return loop->context;
}

asio::io_context& backgroundLoop() {
  static Immortal<Loop> loop(backgroundThreadCount);
  return loop->context;
}

void setEventLoopThreadCount(unsigned count) {
  eventLoopThreadCount = count;
}

}  // namespace tavoro::platform
