/*
 * Asks the kernel, through sock_diag netlink dumps, which UDP sockets exist, and narrows them to
 * those that may have sent a given datagram. Each question goes through `list`, which hands every
 * reply to a callback; `sendersOf` filters and ranks the replies, while `all` collects them
 * unfiltered.
 */
#include "platform/interception/udp_socket_table.h"

#include <bit>
#include <tuple>

#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>

namespace tavoro::platform {
namespace {

// The cookie comes in two 32-bit halves, the low one first: {5, 1} becomes 4294967301.
UDPSocketTable::Socket socketOf(const inet_diag_msg& entry) {
  return {std::uint64_t{entry.id.idiag_cookie[1]} << 32 | entry.id.idiag_cookie[0], entry.idiag_inode};
}

NWEndpoint::Host hostOf(const inet_diag_msg& entry, const __be32 (&words)[4]) {
  if (entry.idiag_family == AF_INET) return std::bit_cast<IPv4Address>(words[0]);
  // A dual-stack socket shows its IPv4 addresses in mapped form; unwrapping them lets them equal
  // the addresses in an IPv4 packet.
  const bool isMapped = words[0] == 0 && words[1] == 0 && words[2] == htonl(0xffff);
  if (isMapped) return std::bit_cast<IPv4Address>(words[3]);
  return std::bit_cast<IPv6Address>(words);
}

bool canSendFrom(const nlmsghdr& message, const NWEndpoint& source) {
  const auto& entry = headerOf<inet_diag_msg>(message);
  const NWEndpoint::Host bound = hostOf(entry, entry.id.idiag_src);
  if (bound == NWEndpoint::Host(IPv4Address{})) return !source.isIPv6();
  if (bound != NWEndpoint::Host(IPv6Address{})) return bound == source.host;
  // A socket bound to the unspecified IPv6 address can send IPv4 too, unless it is IPv6-only. A
  // reply without the attribute counts as dual-stack, so that no possible sender is missed.
  const auto isIPv6Only = NetlinkAttributes(message, sizeof entry).bytes(INET_DIAG_SKV6ONLY);
  return source.isIPv6() || isIPv6Only.empty() || isIPv6Only[0] == 0;
}

}  // namespace

UDPSocketTable::UDPSocketTable() {
  // A trial listing whose entries are ignored, so that a kernel without this support fails at
  // construction.
  if (const Result<> listed = list(AF_INET, 1, [](const nlmsghdr&) {}); !listed) {
    throw Error::posix(static_cast<int>(listed.error().code()), "This kernel can't list its UDP sockets");
  }
}

// Port 0 matches every port. All states are asked for, since connected and unconnected UDP sockets
// are in different ones.
Result<> UDPSocketTable::list(int family, std::uint16_t port, const NetlinkSocket::Reader& read) {
  const inet_diag_req_v2 question{.sdiag_family = static_cast<std::uint8_t>(family),
                                  .sdiag_protocol = IPPROTO_UDP,
                                  .idiag_states = ~0U,
                                  .id = {.idiag_sport = htons(port)}};
  return diagnostics_.dump({SOCK_DIAG_BY_FAMILY, 0, question}, read);
}

std::vector<UDPSocketTable::Socket> UDPSocketTable::sendersOf(const FlowTuple& tuple) {
  // A socket sends to its peer from its own address. It can do otherwise, so the rest are kept in reserve.
  std::vector<Socket> likely;
  std::vector<Socket> possible;
  const auto sort = [&](const nlmsghdr& message) {
    const auto& entry = headerOf<inet_diag_msg>(message);
    // Peer port 0 means unconnected. For a datagram to port 53, an unconnected socket or one
    // connected to that very endpoint is likely; one connected elsewhere is merely possible.
    const NWEndpoint peer{hostOf(entry, entry.id.idiag_dst), ntohs(entry.id.idiag_dport)};
    if (!canSendFrom(message, tuple.source)) return;
    (peer.port == 0 || peer == tuple.destination ? likely : possible).push_back(socketOf(entry));
  };
  // An IPv4 datagram may come from a socket of either family, an IPv6 one only from an IPv6
  // socket.
  if (!tuple.source.isIPv6()) std::ignore = list(AF_INET, tuple.source.port, sort);
  std::ignore = list(AF_INET6, tuple.source.port, sort);
  return likely.empty() ? possible : likely;
}

std::optional<std::vector<UDPSocketTable::Socket>> UDPSocketTable::all() {
  std::vector<Socket> sockets;
  const auto add = [&](const nlmsghdr& message) {
    sockets.push_back(socketOf(headerOf<inet_diag_msg>(message)));
  };
  // Half a list would be worse than none: the interceptor takes sockets missing from it for closed
  // and ends their flows.
  if (!list(AF_INET, 0, add) || !list(AF_INET6, 0, add)) return std::nullopt;
  return sockets;
}

}  // namespace tavoro::platform
