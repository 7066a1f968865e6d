#include "platform/interception/transparent_listener.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include <netinet/tcp.h>
#include <sys/eventfd.h>

#include "platform/files/files.h"
#include "platform/network/marks.h"
#include "platform/network/socket_address.h"
#include "platform/network/stream_socket.h"

namespace tavoro::platform {
namespace {

constexpr int backlog = 16384;
constexpr std::chrono::milliseconds pauseWhenStarved{50};

FileDescriptor makeSpare() {
  return FileDescriptor(::eventfd(0, EFD_CLOEXEC));
}

/// The kernel stops tracking a silent connection, after only a minute when one side has finished. Until the
/// hooks have marked the application's socket, or where they could not, its packets would then take their
/// normal route, so probes over loopback break the silence.
void keepConnectionsTracked(int listener) {
  const std::string setting =
      readFile("/proc/sys/net/netfilter/nf_conntrack_tcp_timeout_close_wait").value_or("");
  int seconds = 60;
  std::from_chars(setting.data(), setting.data() + setting.size(), seconds);
  setSocketOption(listener, SOL_SOCKET, SO_KEEPALIVE, 1);
  for (const int option : {TCP_KEEPIDLE, TCP_KEEPINTVL})
    setSocketOption(listener, IPPROTO_TCP, option, std::clamp(seconds / 2, 1, 30));
}

}  // namespace

TransparentListener::TransparentListener(int family) : spare_(makeSpare()) {
  constexpr std::string_view context = "Opening the transparent listener";
  FileDescriptor socket(
      checkSystemCall(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), context));
  // An accepted socket answers from the destination's address, which is not ours.
  checkSystemCall(setSocketOption(socket.get(), SOL_IP, IP_TRANSPARENT, 1), context);
  // Which the accepted sockets inherit, so that what they send to an application is known by its mark alone.
  checkSystemCall(setSocketOption(socket.get(), SOL_SOCKET, SO_MARK, Mark::answer), context);
  StreamSocket::configure(socket.get());
  keepConnectionsTracked(socket.get());
  const SocketAddress address(*NWEndpoint::parse(family == AF_INET ? "127.0.0.1" : "::1", 0));
  checkSystemCall(::bind(socket.get(), &address.generic, address.size), context);
  // An accepted socket holds the remote end's port here, which must not keep a local server from binding it.
  setSocketOption(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1);
  checkSystemCall(::listen(socket.get(), backlog), context);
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
