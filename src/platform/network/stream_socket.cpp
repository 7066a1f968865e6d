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
  for (;;) {
    const bool isReady = co_await socket_.readable();
    if (!isReady) co_return failure(Error::posix(ECANCELED));
    auto outcome = isBulk_ ? splice(maximumLength) : std::nullopt;
    if (!outcome) outcome = copy(maximumLength);
    if (!outcome) continue;
    isBulk_ = outcome->has_value() && (*outcome)->size() >= bulkSize;
    co_return std::move(*outcome);
  }
}

// A splice also moves nothing at urgent data, so it is left to `copy` to tell the end of the stream.
std::optional<Result<StreamChunk>> StreamSocket::splice(std::size_t maximumLength) {
  std::optional<Pipe> pipe = Pipe::acquire();
  if (!pipe) return std::nullopt;
  const ssize_t size =
      ::splice(socket_.get(), nullptr, pipe->writeEnd.get(), nullptr, maximumLength, SPLICE_F_NONBLOCK);
  if (size > 0) return StreamChunk(std::move(*pipe), size);
  if (size < 0 && errno != EAGAIN) return failure(Error::posix(errno));
  Pipe::recycle(std::move(*pipe));
  return std::nullopt;
}

std::optional<Result<StreamChunk>> StreamSocket::copy(std::size_t maximumLength) {
  std::array<std::uint8_t, bulkSize> buffer;
  const ssize_t size = ::recv(socket_.get(), buffer.data(), std::min(buffer.size(), maximumLength), 0);
  if (size >= 0) return StreamChunk(Data(buffer.begin(), buffer.begin() + size));
  if (errno != EAGAIN) return failure(Error::posix(errno));
  return std::nullopt;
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
  setSocketOption(socket_.get(), SOL_SOCKET, SO_KEEPALIVE, 1);
}

void StreamSocket::close() {
  if (isOpen()) setSocketOption(socket_.get(), SOL_SOCKET, SO_LINGER, linger{});
  socket_.close();
}

}  // namespace tavoro::platform
