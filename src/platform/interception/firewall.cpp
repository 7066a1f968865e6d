#include "platform/interception/firewall.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/interception/queue_choice.h"
#include "platform/interception/shown_bpf_program.h"
#include "platform/network/marks.h"
#include "platform/process/run_system_tool.h"

namespace tavoro::platform {
namespace {

// Packets are chosen after the machine's own filter and address translation, so that what those forbid is not
// relayed. The queue itself lies between `choose` and `obey`, in the table "security": at priority 50 in the
// old iptables and 150 in the new.
//
// wg-quick drops packets for the tunnel's address that arrive by another interface, as what we send to an
// application does. `veil` and `unveil` carry just those past its rule by inverting one byte of their
// address.
//
// The first rules of `obey` and `contain` let by, at the least cost, the packets that they have nothing to do
// with: those of unclaimed connections, ours among them, and most datagrams.
//
// A datagram that goes to its worker's socket is routed to loopback like a claimed connection, and there
// given to the socket of the worker that the hash of `choose` picks.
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
    meta mark {answer} notrack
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
    meta mark {diverted} meta mark set {claimed} return
    meta mark and {judgeMask} == {judge} meta mark set 0
    meta mark {exempt} ct mark set {exempt} meta mark set 0
    meta mark {claimed} ct mark set {claimed} return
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
  chain divert {{
    type filter hook prerouting priority mangle - 1
    iif != lo return
    meta mark != {claimed} return
    meta l4proto tcp tproxy ip to 127.0.0.1:{port4} accept
    meta l4proto tcp tproxy ip6 to [::1]:{port6} accept
    meta l4proto tcp reject with tcp reset
{workerChoice}    meta l4proto udp drop
  }}
{divertedChains}}}
)";

constexpr std::string_view divertedChain = R"(  chain diverted_{worker} {{
{sockets}    drop
  }}
)";
constexpr std::string_view divertedSocket =
    "    meta l4proto udp tproxy {family} to {address}:{port} accept\n";
/// The hash of `choose`, which picked the worker.
constexpr std::string_view workerChoice =
    "    meta l4proto udp jhash th sport mod {workers} seed {seed} vmap {{ {choices} }}\n";

// nftables' own queue statement is missing from some kernels, and it has no BPF match. iptables' rules have
// chains of their own, so that they can be removed whatever the number of workers or the program that made
// them.
//
// The BPF match marks, before anything else, the datagrams that the process has let take their normal route,
// so that every later chain lets them by at its first rule; their route was found before it, with no mark.
// It also marks those that go to their worker's socket, which `obey` routes again.
struct IptablesChain {
  std::string_view table;
  std::string_view entry;     ///< What leads a packet of OUTPUT to the chain.
  std::string_view priority;  ///< Of the table's OUTPUT chain, as nftables lists it.
};
constexpr IptablesChain queueChain{"security", "-m mark --mark {judge}/{judgeMask}", "150"};
constexpr IptablesChain routeChain{"raw", "-p udp", "raw"};
constexpr IptablesChain iptablesChains[] = {queueChain, routeChain};

constexpr std::string_view workerQueueRules =
    "-A tavorovpn -p tcp -m mark --mark {judge} -j NFQUEUE --queue-num {tcp} --queue-bypass\n"
    "-A tavorovpn -p udp -m mark --mark {judge} -j NFQUEUE --queue-num {udp} --queue-bypass\n";
/// Once a rule has marked a datagram, the next ones pass it by, as they do our own.
constexpr std::string_view routeRule =
    "-A tavorovpn -m mark --mark 0 -m bpf --object-pinned {} -j MARK --set-mark {}\n";

/// Only where each worker has its sockets may a datagram be diverted.
bool divertsDatagrams(const FirewallSettings& settings) {
  return settings.divertedFilter >= 0 && settings.divertedPorts.size() == settings.workerCount;
}

/// A chain for each worker that gives its datagrams to its sockets, and the rule that leads to them.
std::pair<std::string, std::string> divertedChains(const FirewallSettings& settings) {
  if (!divertsDatagrams(settings)) return {};
  std::vector<std::string> choices;
  std::string chains;
  for (std::size_t worker = 0; worker < settings.divertedPorts.size(); ++worker) {
    using fmt::arg;
    const DivertedPorts& ports = settings.divertedPorts[worker];
    std::string sockets = fmt::format(divertedSocket, arg("family", "ip"), arg("address", "127.0.0.1"),
                                      arg("port", ports.ipv4));
    if (ports.ipv6) {
      sockets += fmt::format(divertedSocket, arg("family", "ip6"), arg("address", "[::1]"),
                             arg("port", *ports.ipv6));
    }
    chains += fmt::format(divertedChain, arg("worker", worker), arg("sockets", sockets));
    choices.push_back(fmt::format("{0} : goto diverted_{0}", worker));
  }
  return {fmt::format(workerChoice, fmt::arg("workers", settings.workerCount), fmt::arg("seed", portHashSeed),
                      fmt::arg("choices", fmt::join(choices, ", "))),
          chains};
}

std::string tableText(const FirewallSettings& settings) {
  const auto [workerChoice, chains] = divertedChains(settings);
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
      arg("families", settings.ipv6ListenerPort ? "ipv4, ipv6" : "ipv4"),
      arg("port4", settings.ipv4ListenerPort),
      arg("port6", settings.ipv6ListenerPort.value_or(settings.ipv4ListenerPort)),
      arg("diverted", to_underlying(Mark::diverted)), arg("workerChoice", workerChoice),
      arg("divertedChains", chains), arg("reply", to_underlying(Mark::reply)));
}

void restore(const char* tool, const IptablesChain& chain, std::string_view commands) {
  runSystemTool({tool, "--noflush", "--wait"}, fmt::format("*{}\n{}COMMIT\n", chain.table, commands));
}

std::string entryOf(const IptablesChain& chain) {
  using fmt::arg;
  return fmt::format(fmt::runtime(chain.entry), arg("judge", std::to_underlying(Mark::judge)),
                     arg("judgeMask", judgeMask));
}

void installChain(const char* tool, const IptablesChain& chain, std::string_view rules) {
  restore(tool, chain,
          fmt::format(":tavorovpn - [0:0]\n-I OUTPUT {} -j tavorovpn\n{}", entryOf(chain), rules));
}

/// Each filter's rule marks what its program picks out with its mark.
using RouteFilters = std::vector<std::pair<ShownBPFProgram, Mark>>;

void installQueueRules(const char* tool, unsigned workerCount, const RouteFilters& filters) {
  std::string queues;
  for (unsigned worker = 0; worker < workerCount; ++worker) {
    using fmt::arg;
    fmt::format_to(std::back_inserter(queues), workerQueueRules,
                   arg("judge", std::to_underlying(Mark::judge) + worker), arg("tcp", firstTCPQueue + worker),
                   arg("udp", firstUDPQueue + worker));
  }
  installChain(tool, queueChain, queues);
  // Without the BPF match, every datagram comes by the queue.
  if (filters.empty()) return;
  std::string routes;
  for (const auto& [program, mark] : filters)
    fmt::format_to(std::back_inserter(routes), routeRule, program.path(), std::to_underlying(mark));
  try {
    installChain(tool, routeChain, routes);
  } catch (const Error&) {  // NOLINT(bugprone-empty-catch)
  }
}

/// A removal fails when there is nothing to remove.
template <class Removal>
void attempt(Removal remove) {
  try {
    remove();
  } catch (const Error&) {  // NOLINT(bugprone-empty-catch)
  }
}

/// iptables makes the table for the first rule, and leaves it behind after the last.
void removeTableIfEmpty(const std::string& family, const IptablesChain& chain) {
  const std::string table(chain.table);
  constexpr std::string_view empty = R"(table {} {} {{
	chain OUTPUT {{
		type filter hook output priority {}; policy accept;
	}}
}}
)";
  if (runSystemTool({"nft", "list", "table", family, table}) !=
      fmt::format(empty, family, table, chain.priority))
    return;
  runSystemTool({"nft", "delete", "table", family, table});
}

}  // namespace

void installFirewallRules(const FirewallSettings& settings) {
  RouteFilters filters;
  const int divertedFilter = divertsDatagrams(settings) ? settings.divertedFilter : -1;
  for (const auto& [program, name, mark] :
       {std::tuple(settings.normalRouteFilter, "normal-routes", Mark::normalRoute),
        std::tuple(divertedFilter, "diverted", Mark::diverted)}) {
    if (program < 0) continue;
    if (auto shown = ShownBPFProgram::show(program, name)) filters.emplace_back(std::move(*shown), mark);
  }
  installQueueRules("iptables-restore", settings.workerCount, filters);
  if (settings.ipv6ListenerPort) installQueueRules("ip6tables-restore", settings.workerCount, filters);
  runSystemTool({"nft", "-f", "-"}, tableText(settings));
}

void removeFirewallRules() {
  attempt([] { runSystemTool({"nft", "delete", "table", "inet", "tavorovpn"}); });
  for (const IptablesChain& chain : iptablesChains) {
    for (const char* tool : {"iptables-restore", "ip6tables-restore"}) {
      attempt([&] { restore(tool, chain, fmt::format("-D OUTPUT {} -j tavorovpn\n", entryOf(chain))); });
      attempt([&] { restore(tool, chain, "-F tavorovpn\n-X tavorovpn\n"); });
    }
    for (const char* family : {"ip", "ip6"}) attempt([&] { removeTableIfEmpty(family, chain); });
  }
}

}  // namespace tavoro::platform
