/*
 * Reads the kernel's links, routes and policy rules over a netlink socket, and opens a second kind
 * of socket that announces changes to them. `readState` runs three dumps in turn, and `dump` hands
 * each entry to a reader that filters it and appends to the state. If the kernel marks a dump as
 * interrupted by a change, the whole state is thrown away and read anew, a limited number of
 * times. System call failures and errors that the kernel reports are thrown.
 */
#include "platform/network_path/route_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

#include <libmnl/libmnl.h>
#include <linux/fib_rules.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/error/error.h"

namespace tavoro::platform {
namespace {

constexpr std::string_view context = "Reading the routing tables";

/// The attributes of one message, or those nested in one attribute, by type.
class Attributes {
 public:
  // Only pointers into the message are stored, so this object must not be used once the message's
  // buffer is gone or refilled.
  Attributes(const nlmsghdr& message, std::size_t headerSize) {
    mnl_attr_parse(&message, headerSize, store, this);
  }
  explicit Attributes(const nlattr* nest) {
    // A null nest leaves every attribute absent, so that callers can look inside an optional
    // attribute without a check of their own.
    if (nest != nullptr) mnl_attr_parse_nested(nest, store, this);
  }

  // `type` must be below the array's size, as it isn't checked here.
  const nlattr* operator[](std::size_t type) const { return byType_[type]; }

  // For attributes with a 32-bit payload only. `absent` lets a caller tell a missing attribute
  // from a real 0, or fall back to a header field.
  std::uint32_t number(std::size_t type, std::uint32_t absent = 0) const {
    return byType_[type] != nullptr ? mnl_attr_get_u32(byType_[type]) : absent;
  }

  std::string_view text(std::size_t type) const {
    return byType_[type] != nullptr ? mnl_attr_get_str(byType_[type]) : "";
  }

 private:
  static int store(const nlattr* attribute, void* self) {
    auto& byType = static_cast<Attributes*>(self)->byType_;
    // Types beyond the array are ignored, so attributes that a newer kernel adds do no harm. If a
    // type occurs twice, the last one wins.
    if (const std::size_t type = mnl_attr_get_type(attribute); type < byType.size()) byType[type] = attribute;
    return MNL_CB_OK;
  }

  std::array<const nlattr*, 32> byType_{};
};

template <class Header>
const Header& headerOf(const nlmsghdr& message) {
  // The payload must be at least as long as `Header`; its length isn't checked.
  return *static_cast<const Header*>(mnl_nlmsg_get_payload(&message));
}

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
  // Any Ethernet-type device without that sysfs entry counts as wired, a virtual one such as a
  // bridge included.
  return std::filesystem::exists("/sys/class/net/" + name + "/phy80211", ignored) ? wifi : wiredEthernet;
}

void readLink(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<ifinfomsg>(message);
  if ((header.ifi_flags & IFF_UP) == 0 || (header.ifi_flags & IFF_LOWER_UP) == 0) return;
  const Attributes attributes(message, sizeof header);
  // Copied, because the view points into the receive buffer, which the next reply overwrites.
  const std::string name(attributes.text(IFLA_IFNAME));
  // Some modems have no link layer either, but only a device made in software has a kind.
  const bool isTunnel =
      header.ifi_type == ARPHRD_NONE && !Attributes(attributes[IFLA_LINKINFO]).text(IFLA_INFO_KIND).empty();
  state.links.push_back(
      {static_cast<unsigned>(header.ifi_index), {name, interfaceType(header.ifi_type, name)}, isTunnel});
}

// Gives one link for an ordinary route and one per hop for a multipath route. Two hops of 16 bytes
// each start with `left` at 32, which falls to 16 and then 0, where the loop ends.
std::vector<unsigned> outputLinks(const Attributes& route) {
  const nlattr* multipath = route[RTA_MULTIPATH];
  if (multipath == nullptr) return {route.number(RTA_OIF)};
  std::vector<unsigned> links;
  int left = mnl_attr_get_payload_len(multipath);
  for (auto* hop = static_cast<rtnexthop*>(mnl_attr_get_payload(multipath));
       std::cmp_greater_equal(left, sizeof *hop) && RTNH_OK(hop, left); hop = RTNH_NEXT(hop)) {
    links.push_back(hop->rtnh_ifindex);
    left -= RTNH_ALIGN(hop->rtnh_len);
  }
  return links;
}

void readRoute(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<rtmsg>(message);
  RoutingState::Family* family = familyOf(state, header.rtm_family);
  // Only unicast routes lead out: interception's own default routes are local ones.
  if (family == nullptr || header.rtm_type != RTN_UNICAST || header.rtm_dst_len > 1) return;
  const Attributes attributes(message, sizeof header);
  const nlattr* destination = attributes[RTA_DST];
  for (const unsigned link : outputLinks(attributes)) {
    // A multipath route becomes several entries that differ only in their link, all with the
    // route's own metric. A missing metric reads as 0.
    family->routes.push_back({.table = attributes.number(RTA_TABLE, header.rtm_table),
                              .linkIndex = link,
                              .prefixLength = header.rtm_dst_len,
                              .isUpperHalf = destination != nullptr && mnl_attr_get_u8(destination) != 0,
                              .metric = attributes.number(RTA_PRIORITY)});
  }
}

/// Whether a rule's selectors take in every unmarked packet that this machine sends.
bool selectsOrdinaryPackets(const fib_rule_hdr& header, const Attributes& rule) {
  // The mere presence of one of these attributes limits the rule to some packets, so their values
  // needn't be read.
  constexpr std::array narrowing{FRA_OIFNAME,  FRA_L3MDEV,      FRA_UID_RANGE,
                                 FRA_IP_PROTO, FRA_SPORT_RANGE, FRA_DPORT_RANGE};
  return header.dst_len == 0 && header.src_len == 0 && header.tos == 0 &&
         (rule.number(FRA_FWMARK) & rule.number(FRA_FWMASK, ~0U)) == 0 &&
         (rule[FRA_IIFNAME] == nullptr || rule.text(FRA_IIFNAME) == "lo") &&
         std::ranges::none_of(narrowing, [&](auto type) { return rule[type] != nullptr; });
}

void readRule(const nlmsghdr& message, RoutingState& state) {
  const auto& header = headerOf<fib_rule_hdr>(message);
  RoutingState::Family* family = familyOf(state, header.family);
  if (family == nullptr || header.action != FR_ACT_TO_TBL) return;
  const Attributes attributes(message, sizeof header);
  const bool isInverted = (header.flags & FIB_RULE_INVERT) != 0;
  // Drops a plain rule that misses ordinary packets and an inverted one whose selectors match them
  // all.
  if (selectsOrdinaryPackets(header, attributes) == isInverted) return;
  RoutingState::Rule rule{attributes.number(FRA_PRIORITY), attributes.number(FRA_TABLE, header.table)};
  // All bits set stands for no suppression, whether the kernel sends that value or no attribute. 0
  // is a real limit: it suppresses just the default routes that the lookup finds.
  if (const auto length = attributes.number(FRA_SUPPRESS_PREFIXLEN, ~0U); length != ~0U)
    rule.suppressedPrefixLength = length;
  family->rules.push_back(rule);
}

FileDescriptor openSocket(int flags) {
  return FileDescriptor(
      checkSystemCall(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | flags, NETLINK_ROUTE), context));
}

}  // namespace

FileDescriptor subscribeToRoutingChanges() {
  sockaddr_nl address{.nl_family = AF_NETLINK};
  // IPv4 routes go without an announcement of their own when their link or their address does.
  for (const int group : {RTNLGRP_LINK, RTNLGRP_IPV4_IFADDR, RTNLGRP_IPV4_ROUTE, RTNLGRP_IPV4_RULE,
                          RTNLGRP_IPV6_ROUTE, RTNLGRP_IPV6_RULE}) {
    // Group numbers count from 1 while the mask's bits count from 0, so RTNLGRP_LINK, which is 1,
    // sets bit 0.
    address.nl_groups |= 1U << (group - 1);
  }
  FileDescriptor socket = openSocket(SOCK_NONBLOCK);
  // Announcements start with the bind. A caller that reads the state before subscribing can miss a
  // change in between.
  checkSystemCall(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), context);
  return socket;
}

RouteSocket::RouteSocket() : socket_(openSocket(0)) {}

// Starts each attempt with an empty state, so entries from an interrupted dump never mix with
// those of the next. After the last attempt it throws EAGAIN.
RoutingState RouteSocket::readState() {
  constexpr int attempts = 10;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    RoutingState state;
    if (dump(RTM_GETLINK, sizeof(ifinfomsg), [&](const nlmsghdr& entry) { readLink(entry, state); }) &&
        dump(RTM_GETROUTE, sizeof(rtmsg), [&](const nlmsghdr& entry) { readRoute(entry, state); }) &&
        dump(RTM_GETRULE, sizeof(fib_rule_hdr), [&](const nlmsghdr& entry) { readRule(entry, state); })) {
      return state;
    }
  }
  throw Error::posix(EAGAIN, context);
}

// Sends one dump request and passes each entry to `read` until the kernel ends the dump. False
// means that the tables changed meanwhile, so that the entries already passed on may not fit
// together.
bool RouteSocket::dump(std::uint16_t request, std::size_t headerSize,
                       const std::function<void(const nlmsghdr&)>& read) {
  constexpr std::size_t largestReply = 32768;
  std::vector<char> buffer(largestReply);
  // The request is built in the buffer that later receives the replies. `header` therefore also
  // points to the first message of each reply.
  nlmsghdr* header = mnl_nlmsg_put_header(buffer.data());
  header->nlmsg_type = request;
  header->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  mnl_nlmsg_put_extra_header(header, headerSize);
  checkSystemCall(TEMP_FAILURE_RETRY(::send(socket_.get(), header, header->nlmsg_len, 0)), context);

  bool isConsistent = true;
  for (;;) {
    int left =
        checkSystemCall(TEMP_FAILURE_RETRY(::recv(socket_.get(), buffer.data(), buffer.size(), 0)), context);
    for (const nlmsghdr* message = header; mnl_nlmsg_ok(message, left);
         message = mnl_nlmsg_next(message, &left)) {
      // The loop goes on to the end even so: replies left in the socket would be taken for answers
      // to the next request.
      if ((message->nlmsg_flags & NLM_F_DUMP_INTR) != 0) isConsistent = false;
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        // Both closing messages begin with an int status, a negated `errno` value on failure: -1
        // is thrown as EPERM, which is 1.
        if (const int status = headerOf<int>(*message); status < 0) throw Error::posix(-status, context);
        return isConsistent;
      }
      read(*message);
    }
  }
}

}  // namespace tavoro::platform
