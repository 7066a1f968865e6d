#include "platform/interception/policy_routing.h"

#include <algorithm>
#include <tuple>

#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>

namespace tavoro::platform {
namespace {

constexpr std::uint32_t loopbackIndex = 1;
constexpr std::uint32_t mainPriority = 32766;
constexpr std::uint32_t lastResortPriority = 32768;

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
  changes_ =
      WatchedDescriptor(subscribeToAnnouncements(NETLINK_ROUTE, {RTNLGRP_IPV4_RULE, RTNLGRP_IPV6_RULE}));
  for (const int family : families_) {
    require(kernel_.perform(route(RTM_NEWROUTE, family, loopbackTable)));
    require(placeAhead(family));
    if (family != AF_INET6) continue;
    require(kernel_.perform(
        rule(RTM_NEWRULE, family, Mark::bound, tunnelTable).add(FRA_PRIORITY, lastResortPriority)));
  }
  spawn(queue_, [self = shared_from_this()] { return self->followChanges(); });
}

Task<void> PolicyRouting::followChanges() {
  for (bool isOpen = co_await changes_.readable(); isOpen; isOpen = co_await changes_.readable()) {
    discardAnnouncements(changes_.get());
    // This fails only when the rules change meanwhile, which brings us here again.
    for (const int family : families_) std::ignore = placeAhead(family);
  }
}

// Just ahead, not far: a rule added without a priority gets the one before the first, and there must be room.
Result<> PolicyRouting::placeAhead(int family) {
  std::vector<std::uint32_t> ours;
  std::uint32_t firstOther = mainPriority;
  const NetlinkRequest rules(RTM_GETRULE, 0, fib_rule_hdr{.family = static_cast<std::uint8_t>(family)});
  Result<> outcome = kernel_.dump(rules, [&](const nlmsghdr& message) {
    const NetlinkAttributes attributes(message, sizeof(fib_rule_hdr));
    const std::uint32_t priority = attributes.number(FRA_PRIORITY);
    if (attributes.number(FRA_TABLE) == loopbackTable) {
      ours.push_back(priority);
    } else if (attributes.number(FRA_TABLE) != RT_TABLE_LOCAL) {
      firstOther = std::min(firstOther, priority);
    }
  });
  const std::uint32_t wanted = std::max(firstOther, 1U) - 1;
  const auto change = [&](std::uint16_t type, std::uint32_t priority) {
    if (outcome)
      outcome = kernel_.perform(rule(type, family, Mark::claimed, loopbackTable).add(FRA_PRIORITY, priority));
  };
  if (std::ranges::find(ours, wanted) == ours.end()) change(RTM_NEWRULE, wanted);
  for (const std::uint32_t priority : ours) {
    if (priority != wanted) change(RTM_DELRULE, priority);
  }
  return outcome;
}

Task<void> PolicyRouting::remove() {
  const TaskHandle removing = spawn(queue_, [this]() -> Task<void> { co_return removeAll(); });
  co_await removing.wait();
}

void PolicyRouting::removeAll() {
  changes_.close();
  for (const int family : families_) {
    for (const NetlinkRequest& removal :
         {rule(RTM_DELRULE, family, Mark::claimed, loopbackTable),
          rule(RTM_DELRULE, family, Mark::bound, tunnelTable), route(RTM_DELROUTE, family, loopbackTable),
          route(RTM_DELROUTE, family, tunnelTable)}) {
      while (kernel_.perform(removal)) {
      }
    }
  }
}

}  // namespace tavoro::platform
