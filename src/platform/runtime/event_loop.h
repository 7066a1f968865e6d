#pragma once

#include <utility>

#include <boost/asio/io_context.hpp>

namespace tavoro::platform {

namespace asio = boost::asio;

/// The loop that runs every task, queue, socket and timer. Its threads start on first use and last as long as
/// the process. Nothing on it may block. On a worker's thread it is that worker's own loop, so that whatever
/// a worker starts stays on its thread.
asio::io_context& eventLoop();

/// The loop behind the background queues, whose work may block.
asio::io_context& backgroundLoop();

/// How many threads run the shared `eventLoop()`. Takes effect only before its first use.
void setEventLoopThreadCount(unsigned count);

/// Workers are loops of one thread each, for work that is to share nothing with other threads: a flow that a
/// worker takes is relayed on that thread alone. There are as many as the cores that the process may use,
/// unless this says otherwise before the first use of a worker.
void setWorkerCount(unsigned count);
unsigned workerCount();

/// Starts the workers on first use.
asio::io_context& workerLoop(unsigned index);

}  // namespace tavoro::platform
