#include "platform/interception/firewall.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/nfnetlink.h>

#include "platform/interception/queue_choice.h"
#include "platform/interception/xtables_rules.h"
#include "platform/network/marks.h"
#include "platform/process/run_system_tool.h"

namespace tavoro::platform {
namespace {

constexpr char tableName[] = "tavorovpn";
/// Of our tables: the one of nftables' own rules, and those of xtables' extensions.
constexpr std::uint8_t ownFamilies[] = {NFPROTO_INET, NFPROTO_IPV4, NFPROTO_IPV6};
constexpr std::chrono::seconds retryDelay{1};

// Packets are chosen after the machine's own filter and address translation, so that what those forbid is not
// relayed. The queue itself lies between `choose` and `obey`, at priority 150 in tables of its own
// (xtables_rules.h).
//
// wg-quick drops packets for the tunnel's address that arrive by another interface, as what we send to an
// application does. `veil` and `unveil` carry just those past its rule by inverting one byte of their
// address. What a worker's sockets send to an application carries the mark `answer`, and a reset in the name
// of a refused connection its tracking entry's mark.
//
// The first rules of `obey` and `contain` let by, at the least cost, the packets that they have nothing to do
// with: those of unclaimed connections, ours among them, and most datagrams.
//
// A datagram that goes to its worker's socket is routed to loopback like a claimed connection. When their
// socket is looked up, and so after the machine's own filters of incoming packets, the socket hooks hand both
// to the worker that the hash of `choose` picked.
//
// `contain` holds in what is meant for loopback but has been routed elsewhere: past a rule that is not yet
// first again, or to an application whose address the machine has lost.
//
// A connection of ours with a required interface is answered by that interface, where the best route back to
// the server may be another, so that a strict reverse-path filter would drop the answers. `choose` marks its
// tracking entry `reply`, and `mark_replies` gives that mark to its answers before the machine's filters and
// routing look at them; the routing rules then find the server by any interface of the path. The tracking
// entry holds `reply` and not `bound`, because wg-quick copies it to every datagram on its way in.
constexpr std::string_view table = R"(
table inet tavorovpn {{
  chain untrack {{
    type filter hook output priority raw
    meta mark {answer} meta l4proto udp notrack
  }}
  chain choose {{
    type filter hook output priority 49
    meta mark {bound} ct mark set {reply} return
    meta mark {{ {normalRoute}, {diverted} }} return
    tcp flags & (syn | ack) != syn return
    meta l4proto tcp ct direction original ct mark {claimed} ct mark set 0
    meta mark != 0 return
    oif lo return
    meta nfproto != {{ {families} }} return
    meta l4proto != {{ {protocols} }} return
    ct state untracked return
    ct direction reply return
    ct status dnat return
    meta l4proto udp ct mark {exempt} return
    ip6 daddr {{ ff00::/8, fe80::/10 }} return
    meta nfproto ipv4 fib daddr type {{ broadcast, multicast }} return
    meta skuid <= 4294967294 meta mark set jhash th sport mod {workers} seed {seed} offset {judge}
  }}
  chain obey {{
    type route hook output priority 151
    meta mark {{ 0, {relay}, {bound}, {normalRoute} }} ct mark != {claimed} return
    meta mark {answer} return
    meta mark {claimed} ct mark set {claimed} return
    meta mark {diverted} meta mark set {claimed} return
    meta mark and {judgeMask} == {judge} meta mark set 0
    meta mark {exempt} ct mark set {exempt} meta mark set 0
    meta mark {refused} meta l4proto tcp ct mark set {claimed} reject with tcp reset
    ct mark {claimed} ct direction original meta mark set {claimed}
  }}
  chain contain {{
    type filter hook postrouting priority mangle
    meta mark {{ 0, {relay}, {bound}, {normalRoute} }} ct mark != {claimed} return
    oif lo return
    meta mark {{ {claimed}, {answer} }} drop
    ct mark {claimed} drop
  }}
  chain mark_replies {{
    type filter hook prerouting priority mangle - 1
    ct mark {reply} ct direction reply meta mark set {reply}
  }}
  chain veil {{
    type filter hook prerouting priority raw - 1
    iif lo jump invert_answers
  }}
  chain unveil {{
    type filter hook prerouting priority raw + 1
    iif lo jump invert_answers
  }}
  chain invert_answers {{
    meta mark {answer} goto invert
    ct mark {claimed} ct direction reply goto invert
  }}
  chain invert {{
    meta nfproto ipv4 @nh,128,8 set @nh,128,8 ^ 0xff
    meta nfproto ipv6 @nh,192,8 set @nh,192,8 ^ 0xff
  }}
}}
)";

std::string tableText(const FirewallSettings& settings) {
  std::vector<std::string_view> protocols;
  std::ranges::transform(settings.protocols, std::back_inserter(protocols), [](TransportProtocol protocol) {
    return protocol == TransportProtocol::tcp ? "tcp" : "udp";
  });
  using fmt::arg;
  using std::to_underlying;
  return fmt::format(
      table, arg("judge", to_underlying(Mark::judge)), arg("judgeMask", judgeMask),
      arg("workers", settings.workerCount), arg("seed", portHashSeed),
      arg("claimed", to_underlying(Mark::claimed)), arg("refused", to_underlying(Mark::refused)),
      arg("exempt", to_underlying(Mark::exempt)), arg("answer", to_underlying(Mark::answer)),
      arg("normalRoute", to_underlying(Mark::normalRoute)), arg("relay", to_underlying(Mark::relay)),
      arg("bound", to_underlying(Mark::bound)), arg("protocols", fmt::join(protocols, ", ")),
      arg("families", settings.isIPv6On ? "ipv4, ipv6" : "ipv4"),
      arg("diverted", to_underlying(Mark::diverted)), arg("reply", to_underlying(Mark::reply)));
}

/// A removal fails when there is nothing to remove.
template <class Removal>
void attempt(Removal remove) {
  try {
    remove();
  } catch (const Error&) {  // NOLINT(bugprone-empty-catch)
  }
}

void installRules(NetlinkSocket& kernel, const FirewallSettings& settings) {
  std::vector<RouteFilter> filters;
  for (const auto& [program, mark] : {std::pair(settings.normalRouteFilter, Mark::normalRoute),
                                      std::pair(settings.divertedFilter, Mark::diverted)}) {
    if (program >= 0) filters.push_back({program, mark});
  }
  installXtablesRules(
      kernel, {.workerCount = settings.workerCount, .hasIPv6 = settings.isIPv6On, .filters = filters});
  runSystemTool({"nft", "-f", "-"}, tableText(settings));
}

/// Not by the nft tool, so that what is left of them goes even when that fails.
void removeOwnTables(NetlinkSocket& kernel) {
  for (const std::uint8_t family : ownFamilies) deleteOwnTable(kernel, family);
}

/// Earlier builds kept their queue and route rules in iptables' own tables: in chains named after us, or,
/// earliest, straight in OUTPUT, where they are known by our marks. iptables made those tables for the first
/// rule and left them behind after the last.
void removeEarlierBuildsRules() {
  struct Table {
    std::string_view name;
    std::string_view priority;  ///< Of its OUTPUT chain, as nftables lists it.
  };
  constexpr Table tables[] = {{"security", "150"}, {"raw", "raw"}};
  constexpr std::string_view empty = R"(table {} {} {{
	chain OUTPUT {{
		type filter hook output priority {}; policy accept;
	}}
}}
)";
  for (const auto& [family, tool] : {std::pair("ip", "iptables"), std::pair("ip6", "ip6tables")}) {
    for (const Table& table : tables) {
      std::string removals;
      attempt([&] {
        std::istringstream listing(
            runSystemTool({fmt::format("{}-save", tool), "-t", std::string(table.name)}));
        bool hasChain = false;
        for (std::string line; std::getline(listing, line);) {
          hasChain = hasChain || line.starts_with(":tavorovpn ");
          if (line.starts_with("-A OUTPUT ") &&
              (line.contains("-j tavorovpn") || line.contains("--mark 0x7461")))
            removals += "-D" + line.substr(2) + "\n";
        }
        if (hasChain) removals += "-F tavorovpn\n-X tavorovpn\n";
      });
      if (removals.empty()) continue;
      attempt([&] {
        runSystemTool({fmt::format("{}-restore", tool), "--noflush", "--wait"},
                      fmt::format("*{}\n{}COMMIT\n", table.name, removals));
      });
      attempt([&] {
        const std::string name(table.name);
        if (runSystemTool({"nft", "list", "table", family, name}) ==
            fmt::format(empty, family, name, table.priority))
          runSystemTool({"nft", "delete", "table", family, name});
      });
    }
  }
}

}  // namespace

Firewall::Firewall(FirewallSettings settings, Repair repair)
    : settings_(std::move(settings)), repair_(std::move(repair)) {}

void Firewall::install() {
  changes_ = WatchedDescriptor(subscribeToAnnouncements(NETLINK_NETFILTER, {NFNLGRP_NFTABLES}));
  installRules(kernel_, settings_);
  ruleCount_ = countRules();
  spawn(queue_, [self = shared_from_this()] { return self->followChanges(); });
}

// Nothing says who made a change, and our own come back here too: so the state is looked at after each. While
// the rules can't be put back, they are tried again each second, and the failure is told once.
Task<void> Firewall::followChanges() {
  bool isBroken = false;
  for (;;) {
    if (isBroken) {
      co_await sleep(retryDelay);
    } else {
      const bool isOpen = co_await changes_.readable();
      if (!isOpen) co_return;
    }
    if (!changes_.isOpen()) co_return;
    discardAnnouncements(changes_.get());
    if (countRules() == ruleCount_) continue;
    std::optional<Error> failure;
    try {
      removeOwnTables(kernel_);
      installRules(kernel_, settings_);
    } catch (const Error& error) {
      failure = error;
    }
    if (!failure || !isBroken) repair_(failure);
    isBroken = failure.has_value();
  }
}

// A dump filtered by name ends with the first table of that name, so each family is asked on its own.
std::size_t Firewall::countRules() {
  std::size_t count = 0;
  for (const std::uint8_t family : ownFamilies) {
    for (;;) {
      std::size_t rules = 0;
      const NetlinkRequest request = NetlinkRequest((NFNL_SUBSYS_NFTABLES << 8) | NFT_MSG_GETRULE, 0,
                                                    nfgenmsg{.nfgen_family = family, .version = NFNETLINK_V0})
                                         .add(NFTA_RULE_TABLE, tableName);
      const Result<> outcome = kernel_.dump(request, [&](const nlmsghdr& /*rule*/) { ++rules; });
      if (!outcome && outcome.error().isPosix(EAGAIN)) continue;
      count += rules;
      break;
    }
  }
  return count;
}

Task<void> Firewall::remove() {
  const TaskHandle removing = spawn(queue_, [this]() -> Task<void> {
    changes_.close();
    // What an earlier build left went at the start.
    attempt([this] { removeOwnTables(kernel_); });
    co_return;
  });
  co_await removing.wait();
}

void Firewall::removeAll() {
  NetlinkSocket kernel(NETLINK_NETFILTER);
  attempt([&] { removeOwnTables(kernel); });
  removeEarlierBuildsRules();
}

}  // namespace tavoro::platform
