#pragma once

#include <memory>
#include <vector>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/marks.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// The routing rules of interception: claimed packets go to loopback, and a connection bound to a tunnel
/// finds a way into it. They select only packets with our marks. An actor, once it is installed.
class PolicyRouting : public std::enable_shared_from_this<PolicyRouting> {
 public:
  /// Throws.
  explicit PolicyRouting(std::vector<int> families);

  /// Keeps the rule for claimed packets ahead of all others from then on, because a tunnel that comes up puts
  /// its own in front. Blocks. Throws, and may then have installed a part.
  void install();

  /// Removes whatever there is of them, also from an earlier process.
  Task<void> remove();

 private:
  Task<void> followChanges();
  Result<> placeAhead(int family);
  void removeAll();

  const DispatchQueue queue_ = DispatchQueue::background("tavorovpn.interception.routing");
  const std::vector<int> families_;
  NetlinkSocket kernel_{NETLINK_ROUTE};
  WatchedDescriptor changes_;
};

}  // namespace tavoro::platform
