#include "platform/network_path/routing_state.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace tavoro::platform {
namespace {

using Link = RoutingState::Link;
using Route = RoutingState::Route;
using Family = RoutingState::Family;
using Links = std::vector<const Link*>;

constexpr std::uint32_t neverConsulted = std::numeric_limits<std::uint32_t>::max();

bool isLoopback(const Link& link) {
  return link.interface.type == NWInterface::InterfaceType::loopback;
}

bool contains(const Links& links, const Link* link) {
  return std::ranges::find(links, link) != links.end();
}

bool coversEverything(const Route& route, const Family& family) {
  return route.prefixLength == 0 || std::ranges::any_of(family.routes, [&](const Route& other) {
           return other.prefixLength == 1 && other.isUpperHalf != route.isUpperHalf &&
                  other.table == route.table && other.linkIndex == route.linkIndex;
         });
}

/// The priority of the first rule under which an ordinary packet can take `route`.
std::uint32_t priorityOf(const Route& route, const Family& family) {
  std::uint32_t priority = neverConsulted;
  for (const RoutingState::Rule& rule : family.rules) {
    const bool isSuppressed =
        rule.suppressedPrefixLength && route.prefixLength <= *rule.suppressedPrefixLength;
    if (rule.table == route.table && !isSuppressed) priority = std::min(priority, rule.priority);
  }
  return priority;
}

/// The links that hold a default route of `family`, as the kernel prefers them.
Links defaultLinks(const Family& family, const std::vector<Link>& links) {
  // Ties keep the kernel's order.
  std::vector<std::size_t> order(family.routes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, {}, [&](std::size_t index) {
    const Route& route = family.routes[index];
    return std::tuple(priorityOf(route, family), route.prefixLength == 0, route.metric, index);
  });

  Links preferred;
  for (const std::size_t index : order) {
    const Route& route = family.routes[index];
    const auto link = std::ranges::find(links, route.linkIndex, &Link::index);
    if (link == links.end() || isLoopback(*link) || !coversEverything(route, family)) continue;
    // wg-quick fills a tunnel's table before it adds the rule. Were the tunnel ranked last meanwhile, nothing
    // would seem to lie beneath it.
    if (link->isTunnel && priorityOf(route, family) == neverConsulted) continue;
    if (!contains(preferred, &*link)) preferred.push_back(&*link);
  }
  return preferred;
}

/// IPv4 decides, but a tunnel for IPv6 alone still comes before the links that it overrides.
Links merge(Links ipv4, const Links& ipv6) {
  Links merged = std::move(ipv4);
  for (auto link = ipv6.begin(); link != ipv6.end(); ++link) {
    if (contains(merged, *link)) continue;
    const auto place =
        (*link)->isTunnel ? std::find_first_of(merged.begin(), merged.end(), link, ipv6.end()) : merged.end();
    merged.insert(place, *link);
  }
  return merged;
}

}  // namespace

NWPath pathOf(const RoutingState& state) {
  const Links preferred = merge(defaultLinks(state.ipv4, state.links), defaultLinks(state.ipv6, state.links));
  NWPath path{.status = preferred.empty() ? NWPath::Status::unsatisfied : NWPath::Status::satisfied};
  for (const Link& link : state.links) {
    if (!link.isTunnel || contains(preferred, &link)) continue;
    path.availableInterfaces.push_back(link.interface);
    path.partialTunnels.insert(link.interface.name);
  }
  for (const Link* link : preferred) path.availableInterfaces.push_back(link->interface);
  for (const Link& link : state.links) {
    if (isLoopback(link)) path.availableInterfaces.push_back(link.interface);
  }
  return path;
}

}  // namespace tavoro::platform
