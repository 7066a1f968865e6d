/*
 * Puts the extension through faults and shortages in the lab network and checks by which interface
 * the traffic leaves: wg0 is the tunnel, eth0 the cable. A test sets up the tunnel and the
 * kernel's limits, starts an extension that claims programs or addresses, and then opens sockets
 * of its own. The order counts, since a timeout or port range has to be in place before the
 * connection it is meant for. The extension runs until the end of its test.
 */
#include <chrono>
#include <thread>

#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/interception/verdict_queue.h"
#include "platform/network/socket_address.h"

// What is claimed stays claimed, and one application can't use up what all the others need.
namespace tavoro::test {
namespace {

using platform::NWEndpoint;

// Attempts to connect here must stay pending, as the queue test counts on getting no result.
const std::string silentHost = "203.0.113.99";

// Takes "first last". It limits the ports that the kernel hands out itself, to the relay's sockets
// as well as to the test's.
void limitPorts(const std::string& range) {
  shell("sysctl -qw net.ipv4.ip_local_port_range='" + range + "'");
}

LAB_TEST(Containment, AHalfClosedConnectionOutlastsTheKernelsPatienceWithIt) {
  lab("tunnel-up full");
  // Three seconds, so that the pause of four below outlasts it.
  shell("sysctl -qw net.netfilter.nf_conntrack_tcp_timeout_close_wait=3");
  const Extension extension({"exclusion", {thisProgram()}});
  const Connection connection = Connection::to(server4);
  connection.server.finishSending();
  // Returns once the end of the stream has arrived, so the connection is known to be half closed
  // before the pause begins.
  EXPECT_EQ(connection.application.receiveAll(), "");

  std::this_thread::sleep_for(std::chrono::seconds(4));  // The silence is the fault that is put in.
  connection.application.send("late");
  connection.application.finishSending();
  EXPECT_EQ(connection.server.receiveAll(), "late");
}

// Both of its sockets carry our mark, which routes them by loopback, and past the tunnel's guard, without it.
LAB_TEST(Containment, AClaimedConnectionOutlivesItsTrackingEntries) {
  lab("tunnel-up full");
  // One second, against a pause of two for each address family.
  shell("sysctl -qw net.netfilter.nf_conntrack_tcp_timeout_established=1");
  const Extension extension({"exclusion", {thisProgram()}});
  for (const std::string& address : {server4, server6}) {
    const Connection connection = Connection::to(address);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // The silence is the fault that is put in.
    connection.application.send("late");
    EXPECT_EQ(connection.server.receive(), "late") << address;
    connection.server.send("answer");
    EXPECT_EQ(connection.application.receive(), "answer") << address;
  }
}

LAB_TEST(Containment, AnswersForAnAddressThatTheMachineHasLostDoNotGoOutByTheCable) {
  lab("tunnel-up narrow");
  // The route's src makes the connection use the second address, which can later be taken away
  // without cutting the machine off.
  shell("ip address add 192.0.2.3/28 dev eth0; ip route add " + server4 + " via 192.0.2.1 src 192.0.2.3");
  const Extension extension({"inclusion", {thisProgram()}});
  const Connection connection = Connection::to(server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  application.sendTo(server.local(), "question");
  const NWEndpoint relay = server.receiveFrom().sender;

  shell("ip address delete 192.0.2.3/28 dev eth0");
  // What is relayed to the application bears the server's address as its source. With the
  // application's address gone, such a packet could follow the route out by eth0, where this rule
  // would count it. The watch has to start before the answers are sent.
  shell("nft 'table ip watch { chain out { type filter hook postrouting priority 500; oif eth0 ip saddr " +
        server4 + " counter; }; }'");
  connection.server.send("secret");
  server.sendTo(relay, "secret");
  // New traffic must still be claimed after the loss. These exchanges also give the answers time
  // to pass before the count is read.
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  EXPECT_EQ(routeOfUDP(server4), "wg0");
  EXPECT_EQ(shell("nft list table ip watch | grep -o 'packets [0-9]*'"), "packets 0\n");
}

LAB_TEST(Containment, AClaimedConnectionLeavesItsRemotePortFreeForALocalServer) {
  const Extension extension = claimEverything();
  const Connection connection = Connection::to(server4, 8080);
  // Fails if the relay holds port 8080 on the laptop itself for the sake of the connection above.
  EXPECT_NO_THROW(Socket::server(SOCK_STREAM, "0.0.0.0", 8080, Host::laptop));
}

LAB_TEST(Containment, ASocketThatSentDuringTheStartIsJudgedOnceItHasCompleted) {
  Extension extension({"inclusion", {thisProgram()}}, Extension::Start::doNotWait);
  // Makes sure that the extension is running but still without its tunnel when the first datagram
  // goes out.
  extension.waitForLog("Waiting for VPN interface wg0");
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  EXPECT_EQ(routeOfDatagram(application, server), "eth0");
  lab("tunnel-up narrow");
  extension.waitUntilReady();
  // The same socket as before, so the route it took during the start must not have been remembered
  // as final.
  EXPECT_EQ(routeOfDatagram(application, server), "wg0");
}

LAB_TEST(Containment, APortThatASocketHeldBetweenTwoDisconnectsIsJudgedAfresh) {
  const Extension extension = claimEverything();
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  // A range of one port forces the kernel to choose that port when connecting. The range is
  // widened again at once, or the relay would find no port for itself.
  const auto connectFrom = [&](const Socket& socket, const std::string& port) {
    limitPorts(port + " " + port);
    EXPECT_TRUE(socket.connect(server.local()));
    limitPorts("40000 50000");
  };
  Socket wanderer(SOCK_DGRAM, server.local());
  for (const std::string port : {"20001", "20002", "20003"}) {
    // Gives up the peer and the port chosen by the kernel, so that the next connect picks a new
    // one.
    platform::disconnect(wanderer.descriptor());
    connectFrom(wanderer, port);
    EXPECT_EQ(routeOfDatagram(wanderer, server), "eth0");
  }
  const Socket successor(SOCK_DGRAM, server.local());
  // Takes 20002, which the wanderer held between its first and last port and has since left.
  connectFrom(successor, "20002");
  wanderer.close();
  // Waits until the wanderer's state is gone, so the successor's datagram meets whatever that
  // cleanup left behind for its port.
  extension.waitForLog("UDP flow handler cleanup completed");
  successor.send("hello");
  const NWEndpoint relay = server.receiveFrom().sender;
  EXPECT_EQ(interfaceOf(relay), "eth0");
  server.sendTo(relay, "answer");
  // The answer must reach the new holder of the port, not be lost with the closed socket.
  EXPECT_EQ(successor.receiveFrom().text, "answer");
}

LAB_TEST(Containment, ASocketWithEndlessDestinationsLeavesPortsForOthersAndKeepsItsBusyOne) {
  const Extension extension = claimEverything();
  constexpr std::uint16_t ports = 4500;
  // Leaves 4501 ports, from 40000 to 44500, fewer than the 4600 destinations tried below. One port
  // kept for each destination would use them up.
  limitPorts("40000 " + std::to_string(40000 + ports));
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  const auto relayOfBusyDestination = [&] {
    application.sendTo(server.local(), "still here");
    return server.receiveFrom().sender;
  };
  const NWEndpoint relay = relayOfBusyDestination();
  for (int port = 1000; port < 1000 + ports + 100; ++port) {
    application.sendTo(*NWEndpoint::parse(silentHost, port), "anyone?");
    // Every fiftieth step uses the busy destination again. Its relay must stay the same, so room
    // has to be made by dropping idle destinations.
    if (port % 50 != 0) continue;
    ASSERT_EQ(relayOfBusyDestination(), relay);
  }
  // A different socket must still find a free port after all this.
  EXPECT_EQ(routeOfUDP(server4), "eth0");
}

LAB_TEST(Containment, ConnectionsToASilentServerDoNotFillTheQueue) {
  lab("tunnel-up full");
  // The addresses listed leave by eth0, while server4 is unlisted and stays in the tunnel, so both
  // kinds of verdict can be checked.
  const Extension extension({"exclusion", {}, {silentHost, otherServer4}});
  // More attempts than the queue can hold, so verdicts that waited for the silent server would
  // fill it.
  for (std::uint32_t i = 0; i < platform::VerdictQueue::capacity + 100; ++i) {
    const NWEndpoint silent = *NWEndpoint::parse(silentHost, 1000 + i);
    const Socket attempt(SOCK_STREAM | SOCK_NONBLOCK, silent);
    // The socket doesn't block, so the attempt is still pending here and is dropped at the end of
    // the round.
    ASSERT_FALSE(attempt.connect(silent));
    if (i % 1000 != 0) continue;
    // Tried from the first round on, so a blocked queue shows up early and not just at the end.
    ASSERT_EQ(routeOfTCP(server4), "wg0");
  }
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  EXPECT_EQ(routeOfTCP(otherServer4), "eth0");
}

}  // namespace
}  // namespace tavoro::test
