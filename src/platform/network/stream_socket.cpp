#include "platform/network/stream_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <netinet/tcp.h>

#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

constexpr std::size_t bulkSize = 16 * 1024;

}  // namespace

void StreamSocket::configure(int socket) {
  // The sender has already decided how its bytes are grouped.
  setSocketOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
  setSocketOption(socket, SOL_SOCKET, SO_LINGER, linger{.l_onoff = 1, .l_linger = 0});
}

Task<Result<>> StreamSocket::connected() {
  const bool isReady = co_await socket_.writable();
  int problem = ECANCELED;
  socklen_t size = sizeof problem;
  if (isReady) ::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &problem, &size);
  if (problem != 0) co_return failure(Error::posix(problem));
  co_return Result<>();
}

Task<Result<StreamChunk>> StreamSocket::read(std::size_t maximumLength) {
  while (!ending_) {
    const bool isReady = co_await socket_.readable();
    if (!isReady) co_return failure(Error::posix(ECANCELED));
    StreamChunk chunk = isBulk_ ? splice(maximumLength) : StreamChunk();
    if (chunk.empty() && !ending_) chunk = copy(maximumLength);
    isBulk_ = chunk.size() >= bulkSize;
    if (!chunk.empty()) co_return chunk;
  }
  if (*ending_ != 0) co_return failure(Error::posix(*ending_));
  co_return StreamChunk();
}

// A splice also moves nothing at urgent data, so it is left to `copy` to tell the end of the stream.
StreamChunk StreamSocket::splice(std::size_t maximumLength) {
  std::optional<Pipe> pipe = Pipe::acquire();
  if (!pipe) return {};
  const ssize_t size =
      ::splice(socket_.get(), nullptr, pipe->writeEnd.get(), nullptr, maximumLength, SPLICE_F_NONBLOCK);
  if (size > 0) return {std::move(*pipe), static_cast<std::size_t>(size)};
  if (size < 0 && errno != EAGAIN) ending_ = errno;
  Pipe::recycle(std::move(*pipe));
  return {};
}

// It reads on to see whether the stream ends here. An application that gets the end only after the last bytes
// closes first, and its port is then blocked for a minute.
StreamChunk StreamSocket::copy(std::size_t maximumLength) {
  std::array<std::uint8_t, bulkSize> buffer;
  const std::size_t room = std::min(buffer.size(), maximumLength);
  std::size_t size = 0;
  while (size < room && !ending_) {
    const ssize_t received = ::recv(socket_.get(), &buffer[size], room - size, 0);
    if (received < 0 && errno == EAGAIN) break;
    if (received > 0) {
      size += received;
    } else {
      ending_ = received == 0 ? 0 : errno;
    }
  }
  return StreamChunk(Data(buffer.begin(), buffer.begin() + size), ending_ == 0);
}

Task<Result<>> StreamSocket::write(StreamChunk chunk) {
  bool isReady = isOpen();
  while (isReady) {
    if (chunk.sendTo(socket_.get()) < 0 && errno != EAGAIN) co_return failure(Error::posix(errno));
    if (chunk.empty()) co_return Result<>();
    isReady = co_await socket_.writable();
  }
  co_return failure(Error::posix(ECANCELED));
}

void StreamSocket::finishWriting() {
  if (!isOpen()) return;
  ::shutdown(socket_.get(), SHUT_WR);
  // With nothing more to send, only probes can find out that the peer has vanished.
  if (!ending_) setSocketOption(socket_.get(), SOL_SOCKET, SO_KEEPALIVE, 1);
}

void StreamSocket::close() {
  if (isOpen()) setSocketOption(socket_.get(), SOL_SOCKET, SO_LINGER, linger{});
  socket_.close();
}

}  // namespace tavoro::platform
