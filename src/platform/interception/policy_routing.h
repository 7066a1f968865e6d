#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/marks.h"
#include "platform/network/watched_descriptor.h"
#include "platform/network_path/path.h"

namespace tavoro::platform {

/// The routing rules of interception: claimed packets go to loopback, a connection bound to a tunnel finds a
/// way into it, and the answers to bound connections find the server by every interface of the network path,
/// so that a strict reverse-path filter lets them in. They select only packets with our marks. An actor, once
/// it is installed.
class PolicyRouting : public std::enable_shared_from_this<PolicyRouting> {
 public:
  /// Throws.
  explicit PolicyRouting(std::vector<int> families);

  /// Keeps the rules for claimed packets and for answers ahead of all others from then on, because a tunnel
  /// that comes up puts its own in front, and the routes for answers in step with the network path. Blocks.
  /// Throws, and may then have installed a part.
  void install();

  /// Removes whatever there is of them, also from an earlier process.
  Task<void> remove();

 private:
  Task<void> followChanges();
  Result<> placeAhead(int family);
  /// An address of an interface, from which the table for answers holds an IPv6 route by it.
  struct ReplySource {
    bool operator==(const ReplySource&) const = default;
    unsigned interface = 0;
    std::array<std::uint8_t, 16> address{};
  };

  void followPath(const NWPath& path);
  Result<> routeIPv4Replies();
  void routeIPv6Replies();
  /// Those in the table now, also from an earlier process.
  std::vector<ReplySource> ipv6ReplyRoutes();
  void changeReplyRoute(std::uint16_t type, const ReplySource& source);
  void removeAll();

  const DispatchQueue queue_ = DispatchQueue::background("tavorovpn.interception.routing");
  const std::vector<int> families_;
  NetlinkSocket kernel_{NETLINK_ROUTE};
  WatchedDescriptor changes_;
  std::optional<TaskHandle> pathMonitor_;
  /// By index, the interfaces of the path by which answers may come.
  std::vector<unsigned> replyInterfaces_;
};

}  // namespace tavoro::platform
