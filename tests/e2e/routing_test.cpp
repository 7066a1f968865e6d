/*
 * Opens connections and sends datagrams as a listed or an unlisted program and checks by which
 * interface the far server sees them arrive: eth0 is the way around the tunnel, wg0 the way
 * through it. Each test puts a tunnel up first, then starts an extension with a mode and its
 * lists, and the routeOf helpers or a socket pair report the route. Where one test needs two
 * tunnels, the first is taken down before the next goes up. Some tests read the extension's log or
 * the kernel's queue counters too, to show which flows were relayed and which were left to the
 * kernel.
 */
#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <sstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/interception/queue_choice.h"

// Which way traffic leaves, as the far server sees it. The test program is itself the application.
namespace tavoro::test {
namespace {

using platform::NWEndpoint;

// A destination and the interface expected for each protocol, which may differ: port 53 can leave
// by eth0 over TCP and by wg0 over UDP.
struct Route {
  std::string address;
  std::uint16_t port;
  std::string tcp;
  std::string udp;
};

/// With `otherServer4` as the listed address and `nameServer4` as the DNS server.
void expectRoutes(const std::string& mode, const std::string& listedProgram,
                  const std::vector<Route>& routes) {
  // One extension serves all the routes of a call and stops when it returns, so that the next call
  // can start one with other lists.
  const Extension extension({mode, {listedProgram}, {otherServer4}, {nameServer4}});
  for (const Route& route : routes) {
    SCOPED_TRACE(listedProgram + " is listed; to " + route.address + " port " + std::to_string(route.port));
    EXPECT_EQ(routeOfTCP(route.address, route.port), route.tcp);
    EXPECT_EQ(routeOfUDP(route.address, route.port), route.udp);
  }
}

LAB_TEST(Routing, ExclusionModeTakesWhatIsListedOutOfTheTunnel) {
  lab("tunnel-up full");
  // Being listed takes a program's TCP out of the tunnel on every port here, but its UDP to port
  // 53, or to the DNS server on port 853, stays inside.
  expectRoutes("exclusion", thisProgram(),
               {{server4, 443, "eth0", "eth0"},
                {server6, 443, "eth0", "eth0"},
                {server4, 53, "eth0", "wg0"},
                {server6, 53, "eth0", "wg0"},
                {nameServer4, 853, "eth0", "wg0"}});
  // The program isn't listed now, so only the listed address decides, and even that leaves port 53
  // in the tunnel for both protocols.
  expectRoutes("exclusion", "/another",
               {{server4, 443, "wg0", "wg0"},
                {server6, 443, "wg0", "wg0"},
                {otherServer4, 443, "eth0", "eth0"},
                {otherServer4, 53, "wg0", "wg0"}});
}

LAB_TEST(Routing, InclusionModePutsOnlyWhatIsListedAndDNSIntoTheTunnel) {
  lab("tunnel-up narrow");
  expectRoutes("inclusion", thisProgram(), {{server4, 443, "wg0", "wg0"}, {server6, 443, "wg0", "wg0"}});
  // For an unlisted program, DNS goes into the tunnel over TCP as well as UDP: by port 53 to
  // whatever server, and by address to the DNS server on port 853.
  expectRoutes("inclusion", "/another",
               {{server4, 443, "eth0", "eth0"},
                {server6, 443, "eth0", "eth0"},
                {otherServer4, 443, "wg0", "wg0"},
                {server4, 53, "wg0", "wg0"},
                {server6, 53, "wg0", "wg0"},
                {nameServer4, 853, "wg0", "wg0"}});
}

LAB_TEST(Routing, EachModeAlsoWorksWithTheOtherKindOfTunnel) {
  lab("tunnel-up full");
  expectRoutes("inclusion", thisProgram(), {{server4, 443, "wg0", "wg0"}, {server6, 443, "wg0", "wg0"}});
  lab("tunnel-down");
  lab("tunnel-up narrow");
  shell("ip route add 203.0.113.8/29 dev wg0");
  expectRoutes("exclusion", thisProgram(),
               {{server4, 443, "eth0", "eth0"}, {nameServer4, 53, "eth0", "wg0"}});
  // An unlisted program follows the routing table, so IPv4 takes the new route into the tunnel
  // while IPv6, which has none there, leaves by eth0.
  expectRoutes("exclusion", "/another", {{server4, 443, "wg0", "wg0"}, {server6, 443, "eth0", "eth0"}});
}

/// Loose filtering (2) and strict (1), the default of some distributions, on every interface. The answer to a
/// relayed connection arrives by the interface that it left by, where the tunnel, or the cable, is the best
/// route back to the server.
LAB_TEST(Routing, AnswersPassTheReversePathFilterThatDistributionsTurnOn) {
  struct Case {
    int filter;
    std::string tunnel;
    std::string mode;
    std::string route;
  };
  const Case cases[] = {{2, "full", "exclusion", "eth0"},
                        {2, "narrow", "inclusion", "wg0"},
                        {1, "full", "exclusion", "eth0"},
                        {1, "narrow", "inclusion", "wg0"}};
  for (const auto& [filter, tunnel, mode, route] : cases) {
    SCOPED_TRACE(fmt::format("rp_filter={} in {} mode", filter, mode));
    // The doubled braces come out of fmt as single ones, which the shell expands into four
    // settings.
    shell(fmt::format("sysctl -qw net.ipv4.conf.{{all,default,lo,eth0}}.rp_filter={}", filter));
    lab("tunnel-up " + tunnel);
    // Set apart from the others because wg0 exists only once the tunnel is up.
    shell(fmt::format("sysctl -qw net.ipv4.conf.wg0.rp_filter={}", filter));
    {
      // The block ends the extension and closes the sockets before the tunnel goes down.
      const Extension extension({mode, {thisProgram()}, {}, {nameServer4}});
      EXPECT_EQ(routeOfTCP(server4), route);
      EXPECT_EQ(routeOfUDP(server4), route);
      EXPECT_EQ(routeOfUDP(nameServer4, 53), "wg0");

      // After the application has closed its half, the server's answer still has to pass the
      // filter on its way back.
      const Connection halfClosed = Connection::to(server4);
      EXPECT_EQ(interfaceOf(halfClosed.server.peer()), route);
      halfClosed.application.send("question");
      halfClosed.application.finishSending();
      EXPECT_EQ(halfClosed.server.receiveAll(), "question");
      halfClosed.server.send("answer");
      halfClosed.server.finishSending();
      EXPECT_EQ(halfClosed.application.receiveAll(), "answer");
    }
    lab("tunnel-down");
  }
}

/// The host's own firewall: firewalld's reverse-path rule, the same look-up for every packet, and a strict
/// input policy. Claimed flows come back in on loopback, past the point where such a rule looks, and the
/// relay's own connections by an interface to which the best route back may be another. The datagrams after
/// the first go past the queue, by loopback too.
LAB_TEST(Routing, ClaimedFlowsPassTheHostsOwnFirewall) {
  struct Case {
    std::string tunnel, mode, route;
  };
  // Tried one at a time: the reverse-path check for IPv6 alone, then for both families, then an
  // input chain that drops whatever is neither loopback nor part of a known connection.
  constexpr const char* hostChains[] = {
      "chain pre { type filter hook prerouting priority filter + 10; "
      "meta nfproto ipv6 fib saddr . mark . iif oif missing drop; }",
      "chain pre { type filter hook prerouting priority filter + 10; fib saddr . mark . iif oif missing "
      "drop; }",
      "chain in { type filter hook input priority filter; policy drop; ct state established,related accept; "
      "iif lo accept; }"};
  for (const auto& [tunnel, mode, route] :
       {Case{"full", "exclusion", "eth0"}, Case{"narrow", "inclusion", "wg0"}}) {
    lab("tunnel-up " + tunnel);
    // One extension outlives all the chains, so its own rules must keep working while the host's
    // come and go.
    Extension extension({mode, {thisProgram()}});
    for (const char* chain : hostChains) {
      shell(fmt::format("nft 'table inet host {{ {}; }}'", chain));
      for (const std::string& address : {server4, server6}) {
        SCOPED_TRACE(fmt::format("{}, {}, to {}", mode, chain, address));
        EXPECT_EQ(routeOfTCP(address), route);
        const Socket server = Socket::server(SOCK_DGRAM, address);
        const Socket application(SOCK_DGRAM, server.local());
        for (int datagram = 0; datagram < 3; ++datagram)
          EXPECT_EQ(routeOfDatagram(application, server), route);
      }
      // Each chain goes into a table of the same name, so without this the rules would add up and
      // a failure would not tell which one caused it.
      shell("nft delete table inet host");
    }
    // Stopped by hand, to check the exit status before the tunnel goes down.
    EXPECT_EQ(extension.stop(), 0);
    lab("tunnel-down");
  }
}

LAB_TEST(Routing, AProgramIsKnownByItsExecutable) {
  lab("tunnel-up full");
  const TemporaryFolder folder;
  // The link leads to the listed executable and so counts as listed, whereas the copy below has
  // the same bytes under a path of its own and does not.
  std::filesystem::create_symlink(installedProgram("curl"), folder / "alias");
  std::filesystem::copy(installedProgram("curl"), folder / "curl");
  const Extension extension({"exclusion", {installedProgram("curl")}});
  for (const std::string& address : {server4, server6}) {
    EXPECT_EQ(routeOfDownload({"curl", "-sS"}, address), "eth0");
    EXPECT_EQ(routeOfDownload({folder / "alias", "-sS"}, address), "eth0");
    EXPECT_EQ(routeOfDownload({folder / "curl", "-sS"}, address), "wg0");
    EXPECT_EQ(routeOfDownload({"wget", "-qO-"}, address), "wg0");
  }
}

/// Holds every thread of a process stopped for its life.
class Stopped {
 public:
  // The signal takes effect on each thread in its own time, so the constructor returns only when
  // /proc shows them all stopped.
  explicit Stopped(pid_t process) : process_(process) {
    ::kill(process_, SIGSTOP);
    const auto isStopped = [](const std::filesystem::directory_entry& thread) {
      const std::string status = contentOf(thread.path() / "stat");
      // The state follows the program's name, which stands in parentheses and may itself hold
      // spaces or parentheses, so the search is for the last one: in "7 (a) b) T" it finds the one
      // before " T", and two characters on is the T. Lower case lets both T, stopped, and t,
      // stopped by a tracer, count.
      return std::tolower(status.at(status.rfind(')') + 2)) == 't';
    };
    eventually("the threads to stop", [&] {
      return std::ranges::all_of(std::filesystem::directory_iterator(fmt::format("/proc/{}/task", process_)),
                                 isStopped);
    });
  }
  // A copy's destructor would let the process continue while the other still counts on its being
  // stopped.
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;
  ~Stopped() { ::kill(process_, SIGCONT); }

 private:
  const pid_t process_;
};

/// How many datagrams have ever entered the verdict queues.
std::uint64_t datagramsEverQueued() {
  std::uint64_t count = 0;
  std::istringstream queues(contentOf("/proc/net/netfilter/nfnetlink_queue"));
  for (std::string line; std::getline(queues, line);) {
    std::istringstream fields(line);
    std::uint64_t queue = 0;
    std::uint64_t field = 0;
    fields >> queue;
    // The queue's number is the first field; seven more reads leave the eighth in field.
    for (int i = 1; i < 8; ++i) fields >> field;
    // The kernel numbers each queue's packets upwards, so the latest id tells how many came in.
    // Queues below the first UDP one are left out.
    if (queue >= platform::firstUDPQueue) count += field;  // The id of the queue's latest packet.
  }
  return count;
}

LAB_TEST(Routing, OneUDPSocketIsOneFlowWithARouteForEachDestination) {
  lab("tunnel-up full");
  Extension extension({"exclusion", {}, {otherServer4}});
  const Socket unlisted = Socket::server(SOCK_DGRAM, server4);
  const Socket listed = Socket::server(SOCK_DGRAM, otherServer4);
  // One socket writes to both servers, so the route must depend on the destination and not on the
  // socket alone.
  Socket application(SOCK_DGRAM, listed.local());
  EXPECT_EQ(routeOfDatagram(application, unlisted), "wg0");
  EXPECT_EQ(routeOfDatagram(application, listed), "eth0");
  // After the first, the datagrams to either go past the queue: to their normal route, or to the relay.
  const std::uint64_t queued = datagramsEverQueued();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(routeOfDatagram(application, unlisted), "wg0");
    EXPECT_EQ(routeOfDatagram(application, listed), "eth0");
  }
  // Six more datagrams have gone out, three to each server, and none may have entered a queue.
  EXPECT_EQ(datagramsEverQueued(), queued);
  // What takes its normal route leaves from the application's own socket, without waiting for the
  // extension; only the other is relayed.
  {
    // With every thread of the extension stopped, a datagram that arrives can only have been
    // passed on by the kernel.
    const Stopped stopped(extension.process().id());
    application.sendTo(unlisted.local(), "?");
    // An unchanged source port shows that no relay's socket stands in between.
    EXPECT_EQ(unlisted.receiveFrom().sender.port, application.local().port);
  }
  // Sent after the block, when the extension runs again, since this one needs the relay.
  application.sendTo(listed.local(), "?");
  EXPECT_NE(listed.receiveFrom().sender.port, application.local().port);
  // Closing the socket ends its flow. The log then counts a single forwarding pair, as only one of
  // the two destinations was relayed.
  application.close();
  extension.waitForLog("Cleaning up 1 connection lifecycle tasks and 1 data forwarding task pairs");
}

LAB_TEST(Routing, AnIPv6SocketThatSpeaksIPv4IsJudgedByItsIPv4Destination) {
  lab("tunnel-up full");
  const Extension extension({"exclusion", {}, {otherServer4}});
  // An IPv6 form of an IPv4 address: the socket is an IPv6 one, but the kernel sends IPv4 packets,
  // so the listed IPv4 address has to match.
  const NWEndpoint mapped = NWEndpoint::parse("::ffff:" + otherServer4, 443).value();
  const Socket listener = Socket::server(SOCK_STREAM, otherServer4, mapped.port);
  const Socket stream(SOCK_STREAM, mapped);
  ASSERT_TRUE(stream.connect(mapped));
  EXPECT_EQ(interfaceOf(listener.accept().peer()), "eth0");

  const Socket server = Socket::server(SOCK_DGRAM, otherServer4, mapped.port);
  const Socket datagrams(SOCK_DGRAM, mapped);
  datagrams.sendTo(mapped, "?");
  const NWEndpoint sender = server.receiveFrom().sender;
  EXPECT_EQ(interfaceOf(sender), "eth0");
  server.sendTo(sender, "!");
  // The application must see the answer come from the address that it used, in the mapped form and
  // not as plain IPv4.
  EXPECT_EQ(datagrams.receiveFrom().sender, mapped);
}

LAB_TEST(Routing, ASocketFromBeforeTheStartIsJudgedLikeAnyOther) {
  lab("tunnel-up full");
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  // Both sockets exist before the extension but are first used after it has started, so it can't
  // rely on having seen them being made.
  const Socket stream(SOCK_STREAM, listener.local());
  const Socket datagrams(SOCK_DGRAM, server.local());
  // Already connected when the extension starts, this one need only go on working; its route is
  // not checked.
  const Connection established = Connection::to(server4);

  const Extension extension({"exclusion", {thisProgram()}});
  ASSERT_TRUE(stream.connect(listener.local()));
  EXPECT_EQ(interfaceOf(listener.accept().peer()), "eth0");
  EXPECT_EQ(routeOfDatagram(datagrams, server), "eth0");
  EXPECT_TRUE(established.works());
}

LAB_TEST(Routing, APortThatAnotherProgramHasJustUsedIsJudgedAfresh) {
  lab("tunnel-up full");
  const Extension extension({"exclusion", {thisProgram()}});
  const Socket listener = Socket::server(SOCK_STREAM, server4, 443);
  const Socket server = Socket::server(SOCK_DGRAM, server4, 443);
  // Both programs bind this one local port in turn, so whatever was remembered about the port
  // belongs to the program before.
  const NWEndpoint port = NWEndpoint::parse("0.0.0.0", 4000).value();
  // With several rounds, each program also follows the other on the port, not just the second the
  // first.
  for (int round = 0; round < 3; ++round) {
    {
      Socket stream(SOCK_STREAM, port);
      stream.bind(port);
      ASSERT_TRUE(stream.connect(listener.local()));
      EXPECT_EQ(interfaceOf(listener.accept().peer()), "eth0");
      // A reset leaves no TIME_WAIT behind, which would keep the other program from binding the
      // port. Its script sets a zero linger time for the same reason.
      stream.reset();
      const Socket datagrams(SOCK_DGRAM, port);
      datagrams.bind(port);
      EXPECT_EQ(routeOfDatagram(datagrams, server), "eth0");
    }
    Process other({"python3", "-c", R"(
import socket, struct
for kind in socket.SOCK_STREAM, socket.SOCK_DGRAM:
    with socket.socket(type=kind) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        s.bind(("", 4000))
        s.connect(("203.0.113.10", 443))
        s.send(b"?")
        s.recv(1))"});
    const Socket accepted = listener.accept();
    EXPECT_EQ(interfaceOf(accepted.peer()), "wg0");
    // The script waits for this byte before it goes on to its UDP socket, so the answer has to
    // come before the datagram is awaited.
    accepted.send("!");
    const NWEndpoint sender = server.receiveFrom().sender;
    EXPECT_EQ(interfaceOf(sender), "wg0");
    server.sendTo(sender, "!");
    // Its exit status shows that both answers reached it, as each recv would otherwise still be
    // waiting.
    ASSERT_EQ(other.wait(), 0) << other.errors();
  }
}

LAB_TEST(Routing, TheDatagramOfAProgramThatHasExitedIsDeliveredAndNeverLeaks) {
  // The socket hooks have no room for so long a path, so once this program has gone it has no name.
  const TemporaryFolder folder;
  // A file name of 250 characters is still within Linux's limit of 255, so the copy can be made
  // and run.
  const std::string nameless = folder / std::string(250, 'n');
  const std::string bash = installedProgram("bash");
  std::filesystem::copy(bash, nameless);
  const Socket server = Socket::server(SOCK_DGRAM, server4, 443);
  const auto routeOfLastWords = [&](Extension& extension, const std::string& program) {
    // The program sends and exits while the extension is held, so by the time its datagram is
    // judged there is no process left to look up.
    extension.whileHeld([&] { Process({program, "-c", "echo >/dev/udp/" + server4 + "/443"}).wait(); });
    return interfaceOf(server.receiveFrom().sender);
  };

  lab("tunnel-up full");
  Extension excluding({"exclusion", {bash, nameless}});
  EXPECT_EQ(routeOfLastWords(excluding, bash), "eth0");
  // Though it is listed, the program can't be recognized any more, and what can't be recognized
  // stays in the tunnel.
  EXPECT_EQ(routeOfLastWords(excluding, nameless), "wg0");
  EXPECT_EQ(excluding.stop(), 0);

  lab("tunnel-down");
  lab("tunnel-up narrow");
  Extension including({"inclusion", {nameless}});
  // bash is still recognized after its exit, and as it isn't listed here it leaves outside the
  // tunnel.
  EXPECT_EQ(routeOfLastWords(including, bash), "eth0");
  EXPECT_EQ(routeOfLastWords(including, nameless), "wg0");
}

LAB_TEST(Routing, LoopbackAndInboundFlowsAreLeftAlone) {
  lab("tunnel-up narrow");
  const Extension extension({"inclusion", {thisProgram()}});
  // The second member is the host where the client runs: the first three flows stay within the
  // laptop, the last two come in from outside.
  const std::pair<const char*, Host> flows[] = {{"127.0.0.1", Host::laptop},
                                                {"::1", Host::laptop},
                                                {"192.0.2.2", Host::laptop},
                                                {"192.0.2.2", Host::internet},
                                                {"2001:db8:c0::2", Host::internet}};
  for (const auto& [address, from] : flows) {
    SCOPED_TRACE(address);
    const Socket listener = Socket::server(SOCK_STREAM, address, 0, Host::laptop);
    const Socket client(SOCK_STREAM, listener.local(), from);
    ASSERT_TRUE(client.connect(listener.local()));
    // The listener must see the client's own address and port; a relay in between would show its
    // own.
    EXPECT_EQ(listener.accept().peer(), client.local());
    // The route itself doesn't matter here: the call serves to send a datagram that must arrive
    // and must not be claimed.
    routeOfDatagram(Socket(SOCK_DGRAM, listener.local(), from),
                    Socket::server(SOCK_DGRAM, address, 0, Host::laptop));
  }
  // A flow that is claimed proves that the extension was at work, and waiting for its end in the
  // log puts the check for the missing UDP line after everything before it.
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  extension.waitForLog("TCP tunnel connection closed");
  EXPECT_THAT(extension.log(), testing::Not(testing::HasSubstr("UDP flow handler initialized")));
}

}  // namespace
}  // namespace tavoro::test
