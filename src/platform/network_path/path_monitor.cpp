#include "platform/network_path/path_monitor.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <sys/socket.h>

#include "platform/network_path/route_socket.h"
#include "platform/runtime/event_loop.h"

namespace tavoro::platform {
namespace {

constexpr std::chrono::milliseconds retryDelay{500};

/// The whole state is read again after any change, so neither what an announcement says nor the loss of some
/// to an overrun matters.
void discardAnnouncements(int socket) {
  while (::recv(socket, nullptr, 0, 0) >= 0 || errno == ENOBUFS) {
  }
}

class PathMonitor {
 public:
  explicit PathMonitor(std::function<void(const NWPath&)> handler) : handler_(std::move(handler)) {}

  Task<void> run() {
    for (;;) {
      co_await resultOf(watch());
      co_await sleep(retryDelay);  // throws once the task is cancelled
    }
  }

 private:
  Task<void> watch() {
    RouteSocket routes;
    FileDescriptor subscription = subscribeToRoutingChanges();
    asio::posix::stream_descriptor changes(eventLoop(), subscription.get());
    const int socket = subscription.release();
    for (bool cancelled = co_await isCancelled(); !cancelled; cancelled = co_await isCancelled()) {
      discardAnnouncements(socket);
      NWPath path = pathOf(routes.readState());
      if (path != reported_) handler_(reported_.emplace(std::move(path)));
      co_await changes.async_wait(asio::posix::descriptor_base::wait_read, asio::use_awaitable);
    }
  }

  std::function<void(const NWPath&)> handler_;
  std::optional<NWPath> reported_;
};

}  // namespace

TaskHandle startPathMonitor(const DispatchQueue& queue,
                            std::function<void(const NWPath&)> pathUpdateHandler) {
  return spawn(queue,
               [monitor = PathMonitor(std::move(pathUpdateHandler))]() mutable { return monitor.run(); });
}

}  // namespace tavoro::platform
