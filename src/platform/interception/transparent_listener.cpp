#include "platform/interception/transparent_listener.h"

#include <cerrno>

#include <sys/eventfd.h>

#include "platform/network/socket_address.h"
#include "platform/network/stream_socket.h"

namespace tavoro::platform {
namespace {

constexpr int backlog = 16384;
constexpr std::chrono::milliseconds pauseWhenStarved{50};

FileDescriptor makeSpare() {
  return FileDescriptor(::eventfd(0, EFD_CLOEXEC));
}

}  // namespace

TransparentListener::TransparentListener(int family) : spare_(makeSpare()) {
  constexpr std::string_view context = "Opening the transparent listener";
  FileDescriptor socket(
      checkSystemCall(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), context));
  checkSystemCall(setSocketOption(socket.get(), SOL_IP, IP_TRANSPARENT, 1), context);
  StreamSocket::configure(socket.get());
  SocketAddress address(*NWEndpoint::parse(family == AF_INET ? "127.0.0.1" : "::1", 0));
  checkSystemCall(::bind(socket.get(), &address.generic, address.size), context);
  checkSystemCall(::listen(socket.get(), backlog), context);
  checkSystemCall(::getsockname(socket.get(), &address.generic, &address.size), context);
  port_ = address.endpoint().port;
  socket_ = WatchedDescriptor(std::move(socket));
}

Task<bool> TransparentListener::readable() {
  if (std::exchange(isStarved_, false)) co_await sleep(pauseWhenStarved);
  co_return co_await socket_.readable();
}

std::optional<TransparentListener::Connection> TransparentListener::accept() {
  if (!spare_) spare_ = makeSpare();
  SocketAddress source;
  const auto take = [&] {
    return FileDescriptor(
        ::accept4(socket_.get(), &source.generic, &source.size, SOCK_NONBLOCK | SOCK_CLOEXEC));
  };
  FileDescriptor socket = take();
  const bool isShort = !socket && (errno == EMFILE || errno == ENFILE);
  if (isShort) {
    spare_ = {};
    socket = take();
  }
  if (!socket) {
    isStarved_ = errno != EAGAIN && errno != ECONNABORTED;
    return std::nullopt;
  }

  SocketAddress destination;
  ::getsockname(socket.get(), &destination.generic, &destination.size);
  const FlowTuple tuple{source.endpoint(), destination.endpoint()};
  if (isShort) return Connection{tuple, failure(Error::posix(EMFILE))};
  try {
    return Connection{tuple, WatchedDescriptor(std::move(socket))};
  } catch (const Error& error) {
    return Connection{tuple, failure(error)};
  }
}

}  // namespace tavoro::platform
