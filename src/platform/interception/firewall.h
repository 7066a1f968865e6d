#pragma once

#include <cstdint>
#include <vector>

#include "platform/network/connection.h"

// The firewall rules of interception. With no process on the queues they let everything take its normal
// route. These calls block.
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

/// Throws, and may then have installed a part.
void installFirewallRules(const FirewallSettings& settings);

/// Removes whatever there is of them, also from an earlier process.
void removeFirewallRules();

}  // namespace tavoro::platform
