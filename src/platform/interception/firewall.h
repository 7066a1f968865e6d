#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/connection.h"
#include "platform/network/watched_descriptor.h"

// The firewall rules of interception. With no process on the queues they let everything take its normal
// route.
namespace tavoro::platform {

struct FirewallSettings {
  std::vector<TransportProtocol> protocols;
  unsigned workerCount = 1;  ///< Each has a queue for each protocol.
  bool isIPv6On = false;
  /// BPF programs that pick out the datagrams that take their normal route past the queues, and those that go
  /// to their worker's sockets past them; -1 for none.
  int normalRouteFilter = -1;
  int divertedFilter = -1;
};

/// The rules, kept in place while they are installed: the host's management of its firewall may remove them,
/// by a flush of all its rules, a reload or a restore, and they are then put back at once. An actor, once it
/// is installed.
class Firewall : public std::enable_shared_from_this<Firewall> {
 public:
  /// Told, on the firewall's queue, that the rules were found missing: with nothing once they are back, or
  /// with why they can't be.
  using Repair = std::function<void(const std::optional<Error>& failure)>;

  Firewall(FirewallSettings settings, Repair repair);

  /// Blocks. Throws, and may then have installed a part.
  void install();

  /// Removes them, and stops watching.
  Task<void> remove();

  /// Removes whatever there is of them, also from an earlier process or an earlier build. Blocks.
  static void removeAll();

 private:
  Task<void> followChanges();
  /// Of ours, in any family: fewer than were installed when some have gone.
  std::size_t countRules();

  const DispatchQueue queue_ = DispatchQueue::background("tavorovpn.interception.firewall");
  const FirewallSettings settings_;
  const Repair repair_;
  NetlinkSocket kernel_{NETLINK_NETFILTER};
  WatchedDescriptor changes_;
  std::size_t ruleCount_ = 0;
};

}  // namespace tavoro::platform
