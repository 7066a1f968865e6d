/*
 * Moves encoded messages over a non-blocking socket, waiting for the descriptor before each
 * attempt. The stream itself has no borders between messages, so `receive` collects bytes until
 * the decoder finds a whole message at their start, and keeps the rest for the next call.
 */
#include "platform/xpc/channel.h"

#include <array>
#include <cerrno>

#include <sys/socket.h>

#include "platform/xpc/service_address.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {
namespace {

constexpr std::size_t readSize = 16 * 1024;

/// A wait on a descriptor ends only for a cancellation that comes meanwhile, not for an earlier one.
Task<void> throwIfCancelled() {
  const bool cancelled = co_await isCancelled();
  if (cancelled) throw Error(CancellationError{});
}

/// How many bytes a call moved: none when it has to be tried again.
std::size_t movedBy(ssize_t result) {
  if (result >= 0) return result;
  // Both mean that the other side is gone, and become the same error as a stream that ends inside
  // a message.
  if (errno == ECONNRESET || errno == EPIPE) throw Error(XPCError::connectionInterrupted);
  if (errno != EAGAIN) throw Error::posix(errno);
  return 0;
}

}  // namespace

void XPCChannel::connect(const std::filesystem::path& socketPath) {
  socket_ = WatchedDescriptor(openXPCSocket(socketPath, ::connect));
}

Task<void> XPCChannel::send(XPCMessage message) {
  const Data bytes = encodeXPCMessage(message);
  for (std::size_t sent = 0; sent < bytes.size();) {
    co_await throwIfCancelled();
    const bool isReady = co_await socket_.writable();
    if (!isReady) throw Error(CancellationError{});
    // The kernel may take less than it is offered: if 60 of 100 bytes go out, the next round sends
    // the other 40. `MSG_NOSIGNAL` makes a closed connection an `EPIPE` for `movedBy` instead of a
    // signal that would by default end the process.
    sent += movedBy(::send(socket_.get(), &bytes[sent], bytes.size() - sent, MSG_NOSIGNAL));
  }
}

Task<std::optional<XPCMessage>> XPCChannel::receive() {
  while (true) {
    co_await throwIfCancelled();
    // Tried before waiting, because one `recv` may have brought several messages, and the socket
    // needn't become readable again for those already here.
    if (auto decoded = valueOrThrow(decodeXPCMessage(received_))) {
      received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(decoded->length));
      co_return std::move(decoded->message);
    }
    const bool isReady = co_await socket_.readable();
    if (!isReady) throw Error(CancellationError{});
    std::array<std::uint8_t, readSize> buffer;
    const ssize_t result = ::recv(socket_.get(), buffer.data(), buffer.size(), 0);
    // The stream has ended. With no bytes left over, that was between two messages; otherwise it
    // cut one short.
    if (result == 0 && received_.empty()) co_return std::nullopt;
    if (result == 0) throw Error(XPCError::connectionInterrupted);
    received_.insert(received_.end(), buffer.data(), buffer.data() + movedBy(result));
  }
}

}  // namespace tavoro::platform
