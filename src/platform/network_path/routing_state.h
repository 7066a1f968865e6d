#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/network_path/path.h"

namespace tavoro::platform {

/// As much of the kernel's links, routes and policy rules as decides the network path.
struct RoutingState {
  /// An interface that is up and has a carrier.
  struct Link {
    unsigned index = 0;
    NWInterface interface;
    bool isTunnel = false;
  };

  /// A default route, or one of the two `/1` routes with which a tunnel overrides one.
  struct Route {
    std::uint32_t table = 0;
    unsigned linkIndex = 0;
    unsigned prefixLength = 0;
    bool isUpperHalf = false;
    std::uint32_t metric = 0;
  };

  /// A rule that has ordinary packets, without a mark, looked up in `table`.
  struct Rule {
    std::uint32_t priority = 0;
    std::uint32_t table = 0;
    /// Routes with a prefix this long or shorter are passed over.
    std::optional<unsigned> suppressedPrefixLength;
  };

  struct Family {
    std::vector<Route> routes;
    std::vector<Rule> rules;
  };

  std::vector<Link> links;
  Family ipv4;
  Family ipv6;
};

NWPath pathOf(const RoutingState& state);

}  // namespace tavoro::platform
