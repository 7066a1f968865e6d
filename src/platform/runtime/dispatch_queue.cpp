#include "platform/runtime/dispatch_queue.h"

#include <boost/asio/post.hpp>

#include "platform/dependencies/dependencies.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/strand.h"

namespace tavoro::platform {
namespace {

auto makeImplementation(std::string label, asio::io_context& loop) {
  return std::make_shared<const DispatchQueue::Implementation>(
      DispatchQueue::Implementation{std::move(label), Strand(LoopExecutor(loop.get_executor()))});
}

}  // namespace

DispatchQueue::DispatchQueue(std::shared_ptr<const Implementation> implementation)
    : implementation_(std::move(implementation)) {}

DispatchQueue::DispatchQueue(std::string label)
    : DispatchQueue(makeImplementation(std::move(label), eventLoop())) {}

DispatchQueue DispatchQueue::background(std::string label) {
  return DispatchQueue(makeImplementation(std::move(label), backgroundLoop()));
}

DispatchQueue DispatchQueue::worker(unsigned index, std::string label) {
  return DispatchQueue(makeImplementation(std::move(label), workerLoop(index)));
}

DispatchQueue DispatchQueue::main() {
  static Immortal<DispatchQueue> queue(DispatchQueue(makeImplementation("main", mainLoop())));
  return *queue;
}

void DispatchQueue::async(Work work) const {
  asio::post(strandOf(*this), [values = DependencyValues::current(), work = std::move(work)]() mutable {
    const DependencyScope scope(std::move(values));
    work();
  });
}

void DispatchQueue::asyncAfter(Duration delay, Work work) const {
  dependency<ContinuousClockKey>()->schedule(
      delay, [queue = *this, values = DependencyValues::current(), work = std::move(work)]() mutable {
        const DependencyScope scope(std::move(values));
        queue.async(std::move(work));
      });
}

bool DispatchQueue::isCurrent() const {
  return strandOf(*this).running_in_this_thread();
}

const std::string& DispatchQueue::label() const {
  return implementation_->label;
}

}  // namespace tavoro::platform
