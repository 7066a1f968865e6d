#pragma once

#include <cstdint>
#include <span>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/marks.h"

// The rules that need xtables' extensions, because nftables has no statement of its own for them here: the
// hop to the verdict queues, and the BPF match that gives a datagram its route past them. They lie in tables
// of our own, `ip tavorovpn` and `ip6 tavorovpn`, which iptables never lists, so that what a host saves with
// iptables-save holds nothing of ours and restores anywhere. The nft tool can't write such rules, so they are
// written over netlink, and the match holds its program itself, found by no path. These calls block.
namespace tavoro::platform {

/// A BPF program whose datagrams are given `mark`.
struct RouteFilter {
  int program = -1;
  Mark mark = Mark::none;
};

struct XtablesSettings {
  unsigned workerCount = 1;  ///< Each has a queue for each protocol.
  bool hasIPv6 = false;
  std::span<const RouteFilter> filters;
};

/// Installs the tables of both families whole, or none of them, through a socket of `NETLINK_NETFILTER`.
/// Throws.
void installXtablesRules(NetlinkSocket& kernel, const XtablesSettings& settings);

/// Deletes our table of a family (`NFPROTO_`), with all that is in it, if there is one. Throws.
void deleteOwnTable(NetlinkSocket& kernel, std::uint8_t family);

}  // namespace tavoro::platform
