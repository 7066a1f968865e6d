#pragma once

#include <string>
#include <vector>

#include "platform/network/connection.h"

namespace tavoro::platform {

/// Matches the flows of one protocol and direction, whatever their addresses.
struct NENetworkRule {
  enum class Direction { outbound };

  TransportProtocol protocol = TransportProtocol::tcp;
  Direction direction = Direction::outbound;

  bool operator==(const NENetworkRule&) const = default;
};

/// A flow is offered to the provider when an included rule matches it and no excluded rule does.
struct NETransparentProxyNetworkSettings {
  std::string tunnelRemoteAddress;
  std::vector<NENetworkRule> includedNetworkRules;
  std::vector<NENetworkRule> excludedNetworkRules;

  bool operator==(const NETransparentProxyNetworkSettings&) const = default;
};

}  // namespace tavoro::platform
