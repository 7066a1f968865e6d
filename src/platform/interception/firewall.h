#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/network/connection.h"

// The firewall rules of interception. With no process on the queues they let everything take its normal
// route. These calls block.
namespace tavoro::platform {

/// Those of a worker's sockets for diverted datagrams.
struct DivertedPorts {
  std::uint16_t ipv4 = 0;
  std::optional<std::uint16_t> ipv6;  ///< Nothing where IPv6 is switched off.
};

struct FirewallSettings {
  std::vector<TransportProtocol> protocols;
  unsigned workerCount = 1;  ///< Each has a queue for each protocol.
  std::uint16_t ipv4ListenerPort = 0;
  std::optional<std::uint16_t> ipv6ListenerPort;  ///< Nothing where IPv6 is switched off.
  /// BPF programs that pick out the datagrams that take their normal route past the queues, and those that go
  /// to their worker's sockets past them; -1 for none.
  int normalRouteFilter = -1;
  int divertedFilter = -1;
  /// Each worker's, in order.
  std::vector<DivertedPorts> divertedPorts;
};

/// Throws, and may then have installed a part.
void installFirewallRules(const FirewallSettings& settings);

/// Removes whatever there is of them, also from an earlier process.
void removeFirewallRules();

}  // namespace tavoro::platform
