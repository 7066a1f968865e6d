#include "platform/network_path/path_monitor.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include <linux/rtnetlink.h>

#include "platform/network/watched_descriptor.h"
#include "platform/network_path/read_routing_state.h"

namespace tavoro::platform {
namespace {

constexpr std::chrono::milliseconds retryDelay{500};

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
  // The whole state is read again after any change, so neither what an announcement says nor the loss of some
  // to an overrun matters. IPv4 routes go without one of their own when their link or their address does.
  Task<void> watch() {
    NetlinkSocket kernel(NETLINK_ROUTE);
    WatchedDescriptor changes(
        subscribeToAnnouncements(NETLINK_ROUTE, {RTNLGRP_LINK, RTNLGRP_IPV4_IFADDR, RTNLGRP_IPV4_ROUTE,
                                                 RTNLGRP_IPV4_RULE, RTNLGRP_IPV6_ROUTE, RTNLGRP_IPV6_RULE}));
    for (bool cancelled = co_await isCancelled(); !cancelled; cancelled = co_await isCancelled()) {
      discardAnnouncements(changes.get());
      Result<RoutingState> state = readRoutingState(kernel);
      if (!state && state.error().isPosix(EAGAIN)) continue;
      NWPath path = pathOf(valueOrThrow(std::move(state)));
      if (path != reported_) handler_(reported_.emplace(std::move(path)));
      co_await changes.readable();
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
