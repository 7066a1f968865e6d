#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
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

struct Case {
  std::string tunnel, mode, route;
};
constexpr Case cases[] = {{"full", "exclusion", "eth0"}, {"narrow", "inclusion", "wg0"}};

/// Each socket's destination is a new one, and each is closed after one datagram, as a busy resolver's are.
/// They go in batches that the far side has received before the next is sent, so that none is lost to a full
/// queue on the way.
void sendToManyDestinations(int count) {
  constexpr int batch = 1024;
  constexpr int ports = 4;
  std::vector<Socket> servers;
  for (int port = 0; port < ports; ++port)
    servers.push_back(Socket::server(SOCK_DGRAM, "0.0.0.0", 0, Host::internet));
  for (int sent = 0; sent < count;) {
    const int end = std::min(count, sent + batch);
    for (; sent < end; ++sent) {
      const auto destination =
          *NWEndpoint::parse(fmt::format("10.99.{}.{}", sent / ports / 256 % 256, sent / ports % 256),
                             servers[sent % ports].local().port);
      const Socket application(SOCK_DGRAM, destination);
      application.sendTo(destination, "one of many");
    }
    for (int received = end - batch; received < end; ++received) servers[received % ports].receiveFrom();
  }
}

LAB_TEST(LongRunning, AQuietFlowKeepsItsRouteAfterManyMoreFlowsThanTheKernelTablesHold) {
  lab("internet ip route add local 10.99.0.0/16 dev lo");
  for (const auto& [tunnel, mode, route] : cases) {
    SCOPED_TRACE(mode);
    lab("tunnel-up " + tunnel);
    const Extension extension({mode, {thisProgram()}});
    const Socket server = Socket::server(SOCK_DGRAM, server4);
    const Socket quiet(SOCK_DGRAM, server.local());
    EXPECT_EQ(routeOfDatagram(quiet, server), route);
    sendToManyDestinations(4 * 65536);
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

}  // namespace
}  // namespace tavoro::test
