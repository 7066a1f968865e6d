#include "platform/xpc/channel.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "platform/runtime/event_loop.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {
namespace {

using Local = asio::local::stream_protocol;
using boost::system::error_code;

constexpr std::size_t readSize = 16 * 1024;

/// Asio ends only the wait that a task is in when it is cancelled, not the later ones.
Task<void> throwIfCancelled() {
  const bool cancelled = co_await isCancelled();
  if (cancelled) throw Error(CancellationError{});
}

void throwIfFailed(error_code error, std::string_view context = {}) {
  if (error == asio::error::operation_aborted) throw Error(CancellationError{});
  if (error == asio::error::eof || error == asio::error::connection_reset ||
      error == asio::error::broken_pipe)
    throw Error(XPCError::connectionInterrupted);
  if (error) throw Error::posix(error.value(), context);
}

}  // namespace

XPCChannel::XPCChannel() : socket_(eventLoop()) {}

XPCChannel::XPCChannel(FileDescriptor connected) : socket_(eventLoop(), Local(), connected.get()) {
  std::ignore = connected.release();
}

Task<void> XPCChannel::connect(std::filesystem::path socketPath) {
  co_await throwIfCancelled();
  FileDescriptor unconnected(checkSystemCall(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket"));
  socket_.assign(Local(), unconnected.get());
  std::ignore = unconnected.release();

  const Local::endpoint endpoint(socketPath.native());
  error_code error;
  co_await socket_.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, error));
  throwIfFailed(error, socketPath.native());
}

Task<void> XPCChannel::send(XPCMessage message) {
  co_await throwIfCancelled();
  const Data bytes = encodeXPCMessage(message);
  error_code error;
  co_await asio::async_write(socket_, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, error));
  throwIfFailed(error);
}

Task<std::optional<XPCMessage>> XPCChannel::receive() {
  while (true) {
    co_await throwIfCancelled();
    if (auto decoded = valueOrThrow(decodeXPCMessage(received_))) {
      received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(decoded->length));
      co_return std::move(decoded->message);
    }
    const std::size_t held = received_.size();
    received_.resize(held + readSize);
    error_code error;
    const std::size_t count = co_await socket_.async_read_some(
        asio::buffer(received_) + held, asio::redirect_error(asio::use_awaitable, error));
    received_.resize(held + count);
    if (error == asio::error::eof && received_.empty()) co_return std::nullopt;
    throwIfFailed(error);
  }
}

}  // namespace tavoro::platform
