#pragma once

#include <string>
#include <utility>

#include <boost/asio/strand.hpp>

#include "platform/runtime/dispatch_queue.h"
#include "platform/runtime/event_loop.h"
#include "platform/runtime/loop_executor.h"

namespace tavoro::platform {

using Strand = asio::strand<LoopExecutor<>>;

struct DispatchQueue::Implementation {
  std::string label;
  Strand strand;
};

/// The queue as an Asio executor, for the sockets and timers whose handlers are to run on it.
inline const Strand& strandOf(const DispatchQueue& queue) {
  return queue.implementation().strand;
}

/// The loop behind `DispatchQueue::main()`.
asio::io_context& mainLoop();

}  // namespace tavoro::platform
