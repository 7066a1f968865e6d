#pragma once

#include <utility>

#include <boost/asio/io_context.hpp>

namespace tavoro::platform {

namespace asio = boost::asio;

/// The loop that runs every task, queue, socket and timer. Its threads start on first use and last as long as
/// the process. Nothing on it may block.
asio::io_context& eventLoop();

/// The loop behind the background queues, whose work may block.
asio::io_context& backgroundLoop();

/// How many threads run `eventLoop()`. Takes effect only before its first use.
void setEventLoopThreadCount(unsigned count);

}  // namespace tavoro::platform
