/*
 * Builds routing states by hand, turns each into a network path and compares the interfaces, in
 * order of preference, as one line of text. Routes and rules are given separately for IPv4 and
 * IPv6, so either family alone can decide the order.
 */
#include <gmock/gmock.h>

#include "platform/network_path/routing_state.h"

namespace tavoro::platform {
namespace {

using Family = RoutingState::Family;
using Route = RoutingState::Route;
using Rule = RoutingState::Rule;

// Interface indices as routes refer to them. A route may name unplugged, but orderOf lists no such
// interface, so that route leads nowhere.
enum Link : unsigned { lo = 1, eth0, wlan0, docker0, wg0, unplugged };
constexpr std::uint32_t mainTable = 254;
constexpr std::uint32_t tunnelTable = 51820;

/// The path's interfaces, with a partial tunnel in brackets.
std::string orderOf(const Family& ipv4, const Family& ipv6) {
  const NWPath path = pathOf({{{lo, {"lo", NWInterface::InterfaceType::loopback}},
                               {eth0, {"eth0"}},
                               {wlan0, {"wlan0"}},
                               {docker0, {"docker0"}},
                               {wg0, {"wg0"}, true}},
                              ipv4,
                              ipv6});
  std::string order = path.status == NWPath::Status::satisfied ? "" : "unsatisfied: ";
  for (const NWInterface& interface : path.availableInterfaces) {
    order +=
        path.partialTunnels.contains(interface.name) ? "(" + interface.name + ") " : interface.name + " ";
  }
  // Cuts the space after the last name. An empty text stays empty, because the count wraps round
  // and substr limits it to the length.
  return order.substr(0, order.size() - 1);
}

TEST(NetworkPath, ListsInterfacesAsTheKernelPrefersThem) {
  // The last number is the metric, where lower wins: cable at 100 goes before wifi at 600 even
  // when listed after it.
  const Route cable{mainTable, eth0, 0, false, 100};
  const Route wifi{mainTable, wlan0, 0, false, 600};
  const Route inTunnelTable{tunnelTable, wg0};
  // Each half covers half of the addresses. Being more specific than a default route, the halves
  // win in spite of their metric of 999, but only both together make a full tunnel.
  const Route lowerHalf{mainTable, wg0, 1, false, 999};
  const Route upperHalf{mainTable, wg0, 1, true, 999};
  const std::vector<Rule> plain{{32766, mainTable}};
  // Rules apply from the lowest number up. The 0 in the first makes it skip default routes in the
  // main table, so the lookup goes on to the tunnel table at 32765 before the main table gets its
  // full turn at 32766.
  const std::vector<Rule> wgQuick{{32764, mainTable, 0}, {32765, tunnelTable}, {32766, mainTable}};

  const struct {
    const char* what;
    Family ipv4, ipv6;
    const char* order;
  } cases[] = {
      {"wg-quick", {{wifi, cable, inTunnelTable}, wgQuick}, {}, "wg0 eth0 wlan0 lo"},
      {"wg-quick before its rules", {{cable, inTunnelTable}, plain}, {}, "(wg0) eth0 lo"},
      {"two halves", {{cable, lowerHalf, upperHalf}, plain}, {}, "wg0 eth0 lo"},
      {"one half", {{cable, lowerHalf}, plain}, {}, "(wg0) eth0 lo"},
      {"a worse metric", {{{mainTable, wg0, 0, false, 200}, cable}, plain}, {}, "eth0 wg0 lo"},
      {"a table that no rule names", {{{7, eth0}, wifi}, plain}, {}, "(wg0) wlan0 eth0 lo"},
      {"an IPv6 tunnel", {{cable}, plain}, {{cable, inTunnelTable}, wgQuick}, "wg0 eth0 lo"},
      {"an IPv6 uplink", {{wifi, inTunnelTable}, wgQuick}, {{cable, wifi}, plain}, "wg0 wlan0 eth0 lo"},
      {"no way out", {{{mainTable, unplugged}, {mainTable, lo}}, plain}, {}, "unsatisfied: (wg0) lo"},
  };
  for (const auto& each : cases) EXPECT_EQ(orderOf(each.ipv4, each.ipv6), each.order) << each.what;
}

}  // namespace
}  // namespace tavoro::platform
