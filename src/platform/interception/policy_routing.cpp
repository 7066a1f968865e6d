#include "platform/interception/policy_routing.h"

#include <algorithm>
#include <ranges>
#include <span>
#include <tuple>
#include <utility>

#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/interception/source_marks.h"
#include "platform/network_path/path_monitor.h"
#include "platform/network_path/read_routing_state.h"

namespace tavoro::platform {
namespace {

constexpr std::uint32_t loopbackIndex = 1;
constexpr std::uint32_t mainPriority = 32766;
constexpr std::uint32_t lastResortPriority = 32768;

/// The rules that go ahead of all others, each of a mark to its table.
constexpr std::pair<Mark, std::uint32_t> leadingRules[] = {{Mark::claimed, loopbackTable},
                                                           {Mark::reply, replyTable}};

/// As many ways as a request has room for, far more than a path holds.
constexpr std::size_t mostNexthops = 16;

NetlinkRequest rule(std::uint16_t type, int family, Mark mark, std::uint32_t table) {
  NetlinkRequest request(type, 0,
                         fib_rule_hdr{.family = static_cast<std::uint8_t>(family), .action = FR_ACT_TO_TBL});
  return request.add(FRA_FWMARK, mark).add(FRA_TABLE, table);
}

NetlinkRequest route(std::uint16_t type, int family, std::uint32_t table) {
  const bool isLocal = table == loopbackTable;
  NetlinkRequest request(
      type, type == RTM_NEWROUTE ? NLM_F_CREATE : 0,
      rtmsg{.rtm_family = static_cast<std::uint8_t>(family),
            .rtm_protocol = RTPROT_STATIC,
            .rtm_scope = static_cast<std::uint8_t>(isLocal ? RT_SCOPE_HOST : RT_SCOPE_UNIVERSE),
            .rtm_type = static_cast<std::uint8_t>(isLocal ? RTN_LOCAL : RTN_UNICAST)});
  if (isLocal) request.add(RTA_OIF, loopbackIndex);
  return request.add(RTA_TABLE, table);
}

void require(const Result<>& outcome) {
  if (!outcome) throw Error::posix(static_cast<int>(outcome.error().code()), "Adding the routing rules");
}

}  // namespace

PolicyRouting::PolicyRouting(std::vector<int> families) : families_(std::move(families)) {}

void PolicyRouting::install() {
  changes_ = WatchedDescriptor(
      subscribeToAnnouncements(NETLINK_ROUTE, {RTNLGRP_IPV4_RULE, RTNLGRP_IPV6_RULE, RTNLGRP_IPV6_IFADDR}));
  for (const int family : families_) {
    require(kernel_.perform(route(RTM_NEWROUTE, family, loopbackTable)));
    require(placeAhead(family));
    if (family != AF_INET6) continue;
    require(kernel_.perform(
        rule(RTM_NEWRULE, family, Mark::bound, tunnelTable).add(FRA_PRIORITY, lastResortPriority)));
  }
  // The routes for answers are there before the first connection, which the monitor's first report may trail.
  if (Result<RoutingState> state = readRoutingState(kernel_)) followPath(pathOf(*state));
  spawn(queue_, [self = shared_from_this()] { return self->followChanges(); });
  pathMonitor_ =
      startPathMonitor(queue_, [self = shared_from_this()](const NWPath& path) { self->followPath(path); });
}

Task<void> PolicyRouting::followChanges() {
  for (bool isOpen = co_await changes_.readable(); isOpen; isOpen = co_await changes_.readable()) {
    discardAnnouncements(changes_.get());
    // This fails only when the rules change meanwhile, which brings us here again.
    for (const int family : families_) std::ignore = placeAhead(family);
    if (std::ranges::find(families_, AF_INET6) != families_.end()) routeIPv6Replies();
  }
}

// Just ahead, not far: a rule added without a priority gets the one before the first, and there must be room.
Result<> PolicyRouting::placeAhead(int family) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ours;  // by table and priority
  std::uint32_t firstOther = mainPriority;
  const NetlinkRequest rules(RTM_GETRULE, 0, fib_rule_hdr{.family = static_cast<std::uint8_t>(family)});
  Result<> outcome = kernel_.dump(rules, [&](const nlmsghdr& message) {
    const NetlinkAttributes attributes(message, sizeof(fib_rule_hdr));
    const std::uint32_t table = attributes.number(FRA_TABLE);
    const std::uint32_t priority = attributes.number(FRA_PRIORITY);
    if (std::ranges::find(leadingRules, table, &std::pair<Mark, std::uint32_t>::second) !=
        std::end(leadingRules)) {
      ours.emplace_back(table, priority);
    } else if (table != RT_TABLE_LOCAL) {
      firstOther = std::min(firstOther, priority);
    }
  });
  const std::uint32_t wanted = std::max(firstOther, 1U) - 1;
  for (const auto& [mark, table] : leadingRules) {
    const auto change = [&](std::uint16_t type, std::uint32_t priority) {
      if (outcome) outcome = kernel_.perform(rule(type, family, mark, table).add(FRA_PRIORITY, priority));
    };
    if (std::ranges::find(ours, std::pair(table, wanted)) == ours.end()) change(RTM_NEWRULE, wanted);
    for (const auto& [ourTable, priority] : ours) {
      if (ourTable == table && priority != wanted) change(RTM_DELRULE, priority);
    }
  }
  return outcome;
}

// On this queue, or in `install` before anything runs there. The monitor reports nothing once it is
// cancelled.
void PolicyRouting::followPath(const NWPath& path) {
  std::vector<std::string> names;
  replyInterfaces_.clear();
  for (const NWInterface& interface : path.availableInterfaces) {
    if (interface.type == NWInterface::InterfaceType::loopback) continue;
    if (const unsigned index = ::if_nametoindex(interface.name.c_str()); index != 0) {
      names.push_back(interface.name);
      replyInterfaces_.push_back(index);
    }
  }
  // A route that fails now is tried again at the next change of the path, which an interface that comes or
  // goes meanwhile brings.
  for (const int family : families_) {
    if (family == AF_INET) {
      validateSourceMarks(names);
      std::ignore = routeIPv4Replies();
    } else {
      routeIPv6Replies();
    }
  }
}

// IPv4's filter looks up one route, by no interface, and lets a packet in by any way of it: one route with a
// way by each interface. It is replaced whole, so that no answer meets a table half-way through a change.
Result<> PolicyRouting::routeIPv4Replies() {
  std::vector<rtnexthop> ways;
  for (const unsigned index : replyInterfaces_ | std::views::take(mostNexthops))
    ways.push_back({.rtnh_len = sizeof(rtnexthop), .rtnh_ifindex = static_cast<int>(index)});
  if (ways.empty()) {
    while (kernel_.perform(route(RTM_DELROUTE, AF_INET, replyTable))) {
    }
    return {};
  }
  NetlinkRequest replacement = route(RTM_NEWROUTE, AF_INET, replyTable);
  replacement.message().nlmsg_flags |= NLM_F_REPLACE;
  if (!replacement.addBytes(RTA_MULTIPATH, std::as_bytes(std::span(ways))))
    return failure(Error::posix(EMSGSIZE));
  return kernel_.perform(replacement);
}

// IPv6's filters look up one route too, by no interface, and take the first that fits. So each route is by
// the source address, one of the interface's own, from which a connection bound to it sends. The new ones
// come before the old go.
void PolicyRouting::routeIPv6Replies() {
  std::vector<ReplySource> sources;
  const NetlinkRequest addresses(RTM_GETADDR, 0, ifaddrmsg{.ifa_family = AF_INET6});
  std::ignore = kernel_.dump(addresses, [&](const nlmsghdr& message) {
    const auto& header = headerOf<ifaddrmsg>(message);
    const std::span<const std::uint8_t> address =
        NetlinkAttributes(message, sizeof header).bytes(IFA_ADDRESS);
    if (header.ifa_scope != RT_SCOPE_UNIVERSE || address.size() != sizeof(in6_addr)) return;
    if (std::ranges::find(replyInterfaces_, header.ifa_index) == replyInterfaces_.end()) return;
    ReplySource& source = sources.emplace_back(ReplySource{.interface = header.ifa_index});
    std::ranges::copy(address, source.address.begin());
  });
  for (const ReplySource& source : sources) changeReplyRoute(RTM_NEWROUTE, source);
  for (const ReplySource& source : ipv6ReplyRoutes()) {
    if (std::ranges::find(sources, source) == sources.end()) changeReplyRoute(RTM_DELROUTE, source);
  }
}

std::vector<PolicyRouting::ReplySource> PolicyRouting::ipv6ReplyRoutes() {
  std::vector<ReplySource> routes;
  const NetlinkRequest request(RTM_GETROUTE, 0, rtmsg{.rtm_family = AF_INET6});
  std::ignore = kernel_.dump(request, [&](const nlmsghdr& message) {
    const NetlinkAttributes attributes(message, sizeof(rtmsg));
    const std::span<const std::uint8_t> address = attributes.bytes(RTA_SRC);
    if (attributes.number(RTA_TABLE) != replyTable || address.size() != sizeof(in6_addr)) return;
    ReplySource& route = routes.emplace_back(ReplySource{.interface = attributes.number(RTA_OIF)});
    std::ranges::copy(address, route.address.begin());
  });
  return routes;
}

void PolicyRouting::changeReplyRoute(std::uint16_t type, const ReplySource& source) {
  NetlinkRequest request = route(type, AF_INET6, replyTable);
  static_cast<rtmsg*>(mnl_nlmsg_get_payload(&request.message()))->rtm_src_len = 128;
  std::ignore = kernel_.perform(request.add(RTA_SRC, source.address).add(RTA_OIF, source.interface));
}

Task<void> PolicyRouting::remove() {
  const TaskHandle removing = spawn(queue_, [this]() -> Task<void> { co_return removeAll(); });
  co_await removing.wait();
}

void PolicyRouting::removeAll() {
  changes_.close();
  if (pathMonitor_) pathMonitor_->cancel();
  pathMonitor_.reset();
  replyInterfaces_.clear();
  if (std::ranges::find(families_, AF_INET6) != families_.end()) {
    for (const ReplySource& source : ipv6ReplyRoutes()) changeReplyRoute(RTM_DELROUTE, source);
  }
  for (const int family : families_) {
    for (const NetlinkRequest& removal :
         {rule(RTM_DELRULE, family, Mark::claimed, loopbackTable),
          rule(RTM_DELRULE, family, Mark::reply, replyTable),
          rule(RTM_DELRULE, family, Mark::bound, tunnelTable), route(RTM_DELROUTE, family, loopbackTable),
          route(RTM_DELROUTE, family, tunnelTable), route(RTM_DELROUTE, family, replyTable)}) {
      while (kernel_.perform(removal)) {
      }
    }
  }
  restoreSourceMarks();
}

}  // namespace tavoro::platform
