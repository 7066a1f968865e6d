#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/network/socket_address.h"
#include "platform/system/file_descriptor.h"

// What a service that runs for weeks meets: far more flows than any table of the kernel's holds, and the host
// forgetting what it tracks.
namespace tavoro::test {
namespace {

using platform::NWEndpoint;

/// The machine's room for tracking entries is shared by every namespace, and each of these destinations makes
/// two: so they go as soon as the kernel lets them, here.
void forgetUnansweredDatagramsSoon() {
  shell("sysctl -qw net.netfilter.nf_conntrack_udp_timeout=1");
}

struct Case {
  std::string tunnel, mode, route;
};
constexpr Case cases[] = {{"full", "exclusion", "eth0"}, {"narrow", "inclusion", "wg0"}};

/// Each socket's destination is a new one, and each is closed after one datagram, as a busy resolver's are.
/// They go in batches that the far side has received before the next is sent, or has stopped receiving for a
/// second, so that none is lost to a full queue on the way. Gives how many arrived.
int sendToManyDestinations(int count) {
  constexpr int batch = 1024;
  constexpr int ports = 4;
  std::vector<Socket> servers;
  std::vector<pollfd> arrivals;
  for (int port = 0; port < ports; ++port) {
    const Socket& server = servers.emplace_back(Socket::server(SOCK_DGRAM, "0.0.0.0", 0, Host::internet));
    arrivals.push_back({.fd = server.descriptor(), .events = POLLIN});
  }
  int received = 0;
  for (int sent = 0; sent < count;) {
    for (const int end = std::min(count, sent + batch); sent < end; ++sent) {
      const auto destination =
          *NWEndpoint::parse(fmt::format("10.99.{}.{}", sent / ports / 256 % 256, sent / ports % 256),
                             servers[sent % ports].local().port);
      Socket(SOCK_DGRAM, destination).sendTo(destination, "one of many");
    }
    while (received<sent&& ::poll(arrivals.data(), arrivals.size(), 1000)> 0) {
      for (std::size_t port = 0; port < servers.size(); ++port) {
        if ((arrivals[port].revents & POLLIN) == 0) continue;
        servers[port].receiveFrom();
        ++received;
      }
    }
  }
  return received;
}

LAB_TEST(LongRunning, AQuietFlowKeepsItsRouteAfterManyMoreFlowsThanTheKernelTablesHold) {
  lab("internet ip route add local 10.99.0.0/16 dev lo");
  forgetUnansweredDatagramsSoon();
  for (const auto& [tunnel, mode, route] : cases) {
    SCOPED_TRACE(mode);
    lab("tunnel-up " + tunnel);
    const Extension extension({mode, {thisProgram()}});
    const Socket server = Socket::server(SOCK_DGRAM, server4);
    const Socket quiet(SOCK_DGRAM, server.local());
    EXPECT_EQ(routeOfDatagram(quiet, server), route);
    // More than any table holds even where a sanitizer makes each one slow.
    constexpr int destinations = isSanitized ? 65536 + 16384 : 4 * 65536;
    EXPECT_GT(sendToManyDestinations(destinations), destinations * 9 / 10);
    EXPECT_EQ(routeOfDatagram(quiet, server), route);
    EXPECT_EQ(routeOfTCP(server4), route);
    lab("tunnel-down");
  }
}

LAB_TEST(LongRunning, AClaimedConnectionKeepsItsRouteWhenTheHostForgetsWhatItTracks) {
  for (const auto& [tunnel, mode, route] : cases) {
    SCOPED_TRACE(mode);
    lab("tunnel-up " + tunnel);
    const Extension extension({mode, {thisProgram()}});
    const Connection claimed = Connection::to(server4);
    EXPECT_EQ(interfaceOf(claimed.server.peer()), route);
    shell("conntrack -F 2>/dev/null");
    EXPECT_TRUE(claimed.works());
    EXPECT_EQ(routeOfTCP(server4), route);
    lab("tunnel-down");
  }
}

/// A queued datagram names only its port, and the ports of closed sockets are soon another's. Two programs
/// that each send one datagram from each of many new sockets, faster than the extension can keep up with,
/// fill the kernel's tables and the queues: what can't be told apart must go into the tunnel, never a listed
/// program's datagram outside it.
LAB_TEST(LongRunning, AFloodOfNewSocketsFromTwoProgramsLetsNoListedDatagramOutsideTheTunnel) {
  lab("tunnel-up narrow");
  forgetUnansweredDatagramsSoon();
  // Debian's own, which finds its library from any folder.
  const std::filesystem::path python = std::filesystem::canonical("/usr/bin/python3");
  const TemporaryFolder folder;
  const std::filesystem::path listed = std::filesystem::canonical(folder.path()) / "listed";
  std::filesystem::copy(python, listed);
  // One worker falls behind soonest.
  const Extension extension({.mode = "inclusion", .appIDs = {listed}, .workers = 1});
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  std::map<std::pair<std::string, std::string>, int> seen;
  std::atomic<bool> isFloodJudged = false;
  // Until a second has passed without a datagram once the whole flood has been judged.
  std::thread counting([&] {
    for (pollfd waiting{.fd = server.descriptor(), .events = POLLIN};
         ::poll(&waiting, 1, 1000) > 0 || !isFloodJudged;) {
      if (!server.isReadable()) continue;
      const Socket::Message message = server.receiveFrom();
      if (message.text == "after") {
        isFloodJudged = true;
      } else {
        ++seen[{message.text, interfaceOf(message.sender)}];
      }
    }
  });
  // A sanitizer's extension falls behind with far fewer, and then takes long to stop.
  const int count = isSanitized ? 3000 : 50000;
  const auto flood = [&](const std::string& program, const std::string& text) {
    return std::make_unique<Process>(std::vector<std::string>{
        program, "-c",
        fmt::format(
            "import socket\nfor i in range({}):\n s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n "
            "s.sendto(b'{}', ('{}', {}))\n s.close()",
            count, text, server4, server.local().port)});
  };
  const auto fromListed = flood(listed, "listed");
  const auto fromUnlisted = flood(python, "unlisted");
  EXPECT_EQ(fromListed->wait(), 0);
  EXPECT_EQ(fromUnlisted->wait(), 0);
  // The queue has been read past the flood once a datagram sent after it comes through. While it is full,
  // such a datagram is dropped, so another follows now and then.
  const Socket after(SOCK_DGRAM, server.local());
  int checks = 0;
  EXPECT_NO_THROW(eventually("a datagram sent after the flood", [&] {
    if (checks++ % 20 == 0) after.sendTo(server.local(), "after");
    return isFloodJudged.load();
  }));
  isFloodJudged = true;  // even when it was waited for in vain
  counting.join();
  // How much gets through depends on how busy the machine is.
  EXPECT_EQ((seen[{"listed", "eth0"}]), 0);
  EXPECT_GT((seen[{"listed", "wg0"}] + seen[{"unlisted", "eth0"}] + seen[{"unlisted", "wg0"}]), 0);
}

}  // namespace
}  // namespace tavoro::test
