/*
 * Gathers links, broad routes and policy rules from three kernel dumps into one `RoutingState`.
 * Each dump has its own reader, which filters an entry and appends what remains, routes and rules
 * under their address family. The filters keep links that are up, unicast routes that cover at
 * least half of the address space, and table lookups that apply to unmarked packets. The first
 * dump to fail ends the reading, and nothing partial is returned.
 */
#include "platform/network_path/read_routing_state.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include <linux/fib_rules.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/error/error.h"
#include "platform/network/marks.h"

namespace tavoro::platform {
namespace {

// Null for any other address family, whose entries the readers then skip.
RoutingState::Family* familyOf(RoutingState& state, int addressFamily) {
  if (addressFamily == AF_INET) return &state.ipv4;
  return addressFamily == AF_INET6 ? &state.ipv6 : nullptr;
}

NWInterface::InterfaceType interfaceType(unsigned hardwareType, const std::string& name) {
  using enum NWInterface::InterfaceType;
  if (hardwareType == ARPHRD_LOOPBACK) return loopback;
  if (hardwareType == ARPHRD_RAWIP) return cellular;
  if (hardwareType != ARPHRD_ETHER) return other;
  std::error_code ignored;
  // Wireless devices have a `phy80211` entry in sysfs. A lookup that fails counts as no entry, so
  // the answer is then `wiredEthernet`.
  return std::filesystem::exists("/sys/class/net/" + name + "/phy80211", ignored) ? wifi : wiredEthernet;
}

void readLink(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<ifinfomsg>(message);
  // IFF_UP is the administrator's setting and IFF_LOWER_UP the carrier. An enabled port with its
  // cable pulled has only the first and is left out.
  if ((header.ifi_flags & IFF_UP) == 0 || (header.ifi_flags & IFF_LOWER_UP) == 0) return;
  const NetlinkAttributes attributes(message, sizeof header);
  const std::string name(attributes.text(IFLA_IFNAME));
  // Some modems have no link layer either, but only a device made in software has a kind.
  const bool isTunnel = header.ifi_type == ARPHRD_NONE &&
                        !NetlinkAttributes(attributes[IFLA_LINKINFO]).text(IFLA_INFO_KIND).empty();
  state.links.push_back(
      {static_cast<unsigned>(header.ifi_index), {name, interfaceType(header.ifi_type, name)}, isTunnel});
}

std::vector<unsigned> outputLinks(const NetlinkAttributes& route) {
  const nlattr* multipath = route[RTA_MULTIPATH];
  if (multipath == nullptr) return {route.number(RTA_OIF)};
  std::vector<unsigned> links;
  int left = mnl_attr_get_payload_len(multipath);
  for (auto* hop = static_cast<rtnexthop*>(mnl_attr_get_payload(multipath));
       std::cmp_greater_equal(left, sizeof *hop) && RTNH_OK(hop, left); hop = RTNH_NEXT(hop)) {
    links.push_back(hop->rtnh_ifindex);
    // Aligning the last hop's length can take `left` below zero. The loop's `cmp_greater_equal`
    // handles that, where a plain comparison with `sizeof` would turn it into a huge unsigned
    // number.
    left -= RTNH_ALIGN(hop->rtnh_len);
  }
  return links;
}

void readRoute(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<rtmsg>(message);
  RoutingState::Family* family = familyOf(state, header.rtm_family);
  // Only unicast routes lead out: interception's own default routes are local ones.
  if (family == nullptr || header.rtm_type != RTN_UNICAST || header.rtm_dst_len > 1) return;
  const NetlinkAttributes attributes(message, sizeof header);
  // The header's table field has only eight bits, so a table such as 1000 is known just from the
  // attribute.
  const std::uint32_t table = attributes.number(RTA_TABLE, header.rtm_table);
  // Interception's routes for answers follow the path; they must not keep an interface in it.
  if (table == replyTable) return;
  const nlattr* destination = attributes[RTA_DST];
  for (const unsigned link : outputLinks(attributes)) {
    family->routes.push_back({.table = table,
                              .linkIndex = link,
                              .prefixLength = header.rtm_dst_len,
                              .isUpperHalf = destination != nullptr && mnl_attr_get_u8(destination) != 0,
                              .metric = attributes.number(RTA_PRIORITY)});
  }
}

/// Whether a rule's selectors take in every unmarked packet that this machine sends.
bool selectsOrdinaryPackets(const fib_rule_hdr& header, const NetlinkAttributes& rule) {
  constexpr std::array narrowing{FRA_OIFNAME,  FRA_L3MDEV,      FRA_UID_RANGE,
                                 FRA_IP_PROTO, FRA_SPORT_RANGE, FRA_DPORT_RANGE};
  // An unmarked packet has mark 0, so it matches when the rule's mark has no bit inside the mask.
  // Mark 0x1 with mask 0xff leaves 1 and fails; a rule without a mark leaves 0 and passes. Locally
  // sent packets count as coming in from `lo`.
  return header.dst_len == 0 && header.src_len == 0 && header.tos == 0 &&
         (rule.number(FRA_FWMARK) & rule.number(FRA_FWMASK, ~0U)) == 0 &&
         (rule[FRA_IIFNAME] == nullptr || rule.text(FRA_IIFNAME) == "lo") &&
         std::ranges::none_of(narrowing, [&](auto type) { return rule[type] != nullptr; });
}

void readRule(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<fib_rule_hdr>(message);
  RoutingState::Family* family = familyOf(state, header.family);
  if (family == nullptr || header.action != FR_ACT_TO_TBL) return;
  const NetlinkAttributes attributes(message, sizeof header);
  const bool isInverted = (header.flags & FIB_RULE_INVERT) != 0;
  // Inversion swaps the outcome: "not fwmark 0x1" fails the selector test but is inverted, so it
  // is kept, while an inverted rule without selectors takes no packet and is dropped.
  if (selectsOrdinaryPackets(header, attributes) == isInverted) return;
  RoutingState::Rule rule{attributes.number(FRA_PRIORITY), attributes.number(FRA_TABLE, header.table)};
  if (const auto length = attributes.number(FRA_SUPPRESS_PREFIXLEN, ~0U); length != ~0U)
    rule.suppressedPrefixLength = length;
  family->rules.push_back(rule);
}

}  // namespace

Result<RoutingState> readRoutingState(NetlinkSocket& kernel) {
  RoutingState state;
  const auto readInto = [&](auto read) {
    // `read` is captured by value because the returned callback outlives this lambda's parameter;
    // `state` outlives all three dumps and can be a reference.
    return [&state, read](const nlmsghdr& entry) { read(entry, state); };
  };
  // The zeroed headers name no address family, so one request covers both IPv4 and IPv6.
  Result<> outcome = kernel.dump({RTM_GETLINK, 0, ifinfomsg{}}, readInto(readLink));
  if (outcome) outcome = kernel.dump({RTM_GETROUTE, 0, rtmsg{}}, readInto(readRoute));
  if (outcome) outcome = kernel.dump({RTM_GETRULE, 0, fib_rule_hdr{}}, readInto(readRule));
  if (!outcome) return failure(outcome.error());
  return state;
}

}  // namespace tavoro::platform
