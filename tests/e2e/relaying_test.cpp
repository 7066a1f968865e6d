/*
 * Sends streams and datagrams between an application socket and a far server while the extension
 * claims the program's flows, and checks that relaying changes neither the bytes nor how a flow
 * ends. Payloads come from a seeded generator, so that either end can be compared with what was
 * sent. Each test starts its own extension before it opens a flow, and most repeat their steps
 * over IPv4 and IPv6. The interface from which the server sees a flow come tells whether it went
 * around the tunnel.
 */
#include <array>
#include <cerrno>
#include <chrono>
#include <future>
#include <random>

#include <netinet/in.h>
#include <sys/socket.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/network/socket_address.h"

// What becomes of the bytes, the ends and the errors of a claimed flow.
namespace tavoro::test {
namespace {

using platform::NWEndpoint;

// The same seed and size give the same bytes, so a test can make a payload again to compare with
// instead of keeping it.
std::string noise(std::size_t size, unsigned seed) {
  std::minstd_rand random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() >> 8);
  return bytes;
}

// Zero stands for success, so that one comparison covers both the outcome and its errno.
int errorOf(const Result<>& outcome) {
  return outcome ? 0 : static_cast<int>(outcome.error().code());
}

LAB_TEST(Relaying, LargeStreamsInBothDirectionsAtOnceArriveIntact) {
  const Extension extension = claimEverything();
  const Connection connection = Connection::to(server4);
  const auto transfer = [](const Socket& from, const Socket& to, unsigned seed) {
    const std::string bytes = noise(16 << 20, seed);
    // The reader starts before the send: 16 MiB is more than the socket buffers on the way usually
    // hold, so a send without a reader could block for good.
    auto received = std::async(std::launch::async, [&] { return to.receiveAll(); });
    from.send(bytes);
    from.finishSending();
    return received.get() == bytes;
  };
  // The upload runs on its own thread while the download runs on this one, with another seed, so
  // bytes that strayed into the other direction would not match.
  auto upload =
      std::async(std::launch::async, [&] { return transfer(connection.application, connection.server, 1); });
  EXPECT_TRUE(transfer(connection.server, connection.application, 2));
  EXPECT_TRUE(upload.get());
  extension.waitForLog("TCP tunnel connection closed");
}

/// Streams and datagrams of many flows at once, which the firewall spreads over the workers.
LAB_TEST(Relaying, ManyFlowsAtOnceOnSeveralWorkersArriveIntact) {
  lab("tunnel-up full");
  const Extension extension({.mode = "exclusion", .appIDs = {thisProgram()}, .workers = 4});
  const auto echo = [](unsigned seed) {
    // Even seeds take IPv4 and odd ones IPv6, so the 48 flows are 24 of each.
    const std::string address = seed % 2 == 0 ? server4 : server6;
    const std::string bytes = noise(256 << 10, seed);
    const Connection connection = Connection::to(address);
    auto echoed = std::async(std::launch::async, [&] {
      const Result<std::string> received = connection.server.receiveAll();
      // A failed read becomes an empty answer, so that the comparison at the other end fails
      // instead of this thread throwing.
      connection.server.send(received.value_or(""));
      connection.server.finishSending();
    });
    connection.application.send(bytes);
    connection.application.finishSending();
    const bool isStreamIntact = connection.application.receiveAll() == bytes;
    echoed.get();

    const Socket server = Socket::server(SOCK_DGRAM, address);
    const Socket application(SOCK_DGRAM, server.local());
    application.sendTo(server.local(), bytes.substr(0, 1200));
    const Socket::Message question = server.receiveFrom();
    server.sendTo(question.sender, question.text);
    const bool isDatagramIntact = application.receiveFrom().text == bytes.substr(0, 1200);
    return isStreamIntact && isDatagramIntact && interfaceOf(question.sender) == "eth0";
  };
  constexpr unsigned flowCount = 48;
  std::vector<std::future<bool>> flows;
  flows.reserve(flowCount);
  // Each flow's seed also picks its address family, and std::launch::async gives each its own
  // thread, so that they really overlap.
  for (unsigned seed = 0; seed < flowCount; ++seed)
    flows.push_back(std::async(std::launch::async, echo, seed));
  for (std::future<bool>& flow : flows) EXPECT_TRUE(flow.get());
}

/// Its worker is found however many headers lie before the ports. Each of several workers holds some of the
/// SYNs, so that one handed to any worker would fail, and only after the right one had waited five seconds.
LAB_TEST(Relaying, ASYNWithIPv6ExtensionHeadersIsRelayedPromptly) {
  lab("tunnel-up full");
  const Extension extension({.mode = "exclusion", .appIDs = {thisProgram()}, .workers = 4});
  // An option that only pads its header to 8 bytes.
  constexpr std::array<std::uint8_t, 8> padding = {0, 0, 1, 4, 0, 0, 0, 0};
  for (const int header : {IPV6_HOPOPTS, IPV6_DSTOPTS}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(header == IPV6_HOPOPTS ? "hop-by-hop options" : "destination options");
      const Socket listener = Socket::server(SOCK_STREAM, server6);
      Socket application(SOCK_STREAM, listener.local());
      // Set before connecting, since the SYN itself has to carry the header.
      ASSERT_EQ(platform::setSocketOption(application.descriptor(), IPPROTO_IPV6, header, padding), 0);
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(application.connect(listener.local()));
      const Connection connection{std::move(application), listener.accept()};
      EXPECT_TRUE(connection.works());
      // Two seconds leave room for a slow machine but stay below the five that a SYN held by the
      // wrong worker would cost.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      EXPECT_EQ(interfaceOf(connection.server.peer()), "eth0");
    }
  }
}

LAB_TEST(Relaying, AHalfCloseIsPassedOnInEitherDirection) {
  const Extension extension = claimEverything();
  // receiveAll() returns only at the end of the stream, so the question is complete only if the
  // half-close came through, while the other direction must stay open for the answer.
  const auto askAndAnswer = [](const Socket& asking, Socket& answering) {
    asking.send("question");
    asking.finishSending();
    EXPECT_EQ(answering.receiveAll(), "question");
    answering.send("answer");
    answering.close();
    EXPECT_EQ(asking.receiveAll(), "answer");
  };
  for (const std::string& address : {server4, server6}) {
    Connection first = Connection::to(address);
    askAndAnswer(first.application, first.server);
    // A second connection with the roles swapped, so that the server is the one that closes its
    // half first.
    Connection second = Connection::to(address);
    askAndAnswer(second.server, second.application);
  }
}

LAB_TEST(Relaying, AStreamThatIsCutOffDoesNotLookWhole) {
  const Extension extension = claimEverything();
  const auto cutOff = [](Socket& from, const Socket& to) {
    from.send("the first half");
    // The data must have arrived before the reset, which may discard whatever is still on its way.
    EXPECT_TRUE(to.receive());
    from.reset();
    EXPECT_TRUE(to.isReset());
  };
  for (const std::string& address : {server4, server6}) {
    Connection download = Connection::to(address);
    cutOff(download.server, download.application);
    Connection upload = Connection::to(address);
    cutOff(upload.application, upload.server);
  }
}

LAB_TEST(Relaying, ConnectFailsWhenTheServerRefusesOrCannotBeReached) {
  const Extension extension = claimEverything();
  // With forwarding on, the far host tries to route the unknown addresses below and reports that
  // it can't, where it would otherwise drop the packets silently.
  lab("internet sysctl -w net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1");
  for (const std::string& address : {server4, server6}) {
    const NWEndpoint closed = NWEndpoint::parse(address, 443).value();
    // Nothing listens on this port, so the application must see the server's own refusal, not a
    // connection that opens and then breaks.
    EXPECT_EQ(errorOf(Socket(SOCK_STREAM, closed).connect(closed)), ECONNREFUSED) << address;
  }
  for (const char* address : {"203.0.113.99", "2001:db8:5::99"}) {
    const NWEndpoint nowhere = NWEndpoint::parse(address, 443).value();
    const int error = errorOf(Socket(SOCK_STREAM, nowhere).connect(nowhere));
    // The kernel's error depends on which failure is reported, so the test accepts each of the
    // three but no success and no timeout.
    EXPECT_TRUE(error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH)
        << address << ": " << error;
  }
  extension.waitForLog("TCP flow handler connection failed: ");
}

LAB_TEST(Relaying, DatagramsOfEverySizeArriveInOrderAndSoDoesEveryAnswer) {
  const Extension extension = claimEverything();
  for (const std::string& address : {server4, server6}) {
    const Socket server = Socket::server(SOCK_DGRAM, address);
    const Socket application(SOCK_DGRAM, server.local());
    // An empty datagram is valid in UDP and must not be taken for the end of a flow. The two
    // largest exceed the 1500 bytes of a usual link and so travel in fragments there.
    const std::string datagrams[] = {"", "a", noise(1200, 1), "", noise(9000, 2), noise(30000, 3), "z"};
    for (const std::string& datagram : datagrams) application.sendTo(server.local(), datagram);
    for (const std::string& datagram : datagrams) {
      const Socket::Message message = server.receiveFrom();
      // Compared inside ASSERT_TRUE, so that a failure prints the sizes and not up to 30000 bytes
      // of noise.
      ASSERT_TRUE(message.text == datagram)
          << address << ": " << message.text.size() << " for " << datagram.size();
      EXPECT_EQ(interfaceOf(message.sender), "eth0");
      server.sendTo(message.sender, message.text);
    }
    for (const std::string& datagram : datagrams) {
      const Socket::Message answer = application.receiveFrom();
      EXPECT_TRUE(answer.text == datagram) << address << ": " << datagram.size();
      // To the application the answer must seem to come from the server that it wrote to, though a
      // relay sent it on.
      EXPECT_EQ(answer.sender, server.local()) << address;
    }

    // A run of answers of one size goes to the application as one buffer, which is split in turn; and so
    // does one that is sent on its own when a local socket holds the sender's port, as it may, since the
    // relay holds that port no longer than it takes to send.
    application.sendTo(server.local(), "more");
    // The server sees the relay's endpoint, not the application's, and has to answer there.
    const NWEndpoint relay = server.receiveFrom().sender;
    const auto answerInARun = [&](const std::string& context) {
      constexpr int answerCount = 40;
      // Answers 0 to 38 have 1200 bytes and number 39 has the 4 of "last", so the run ends with a
      // shorter datagram, which must be split off at the right place.
      const auto answer = [](int i) { return i + 1 < answerCount ? noise(1200, i) : std::string("last"); };
      for (int i = 0; i < answerCount; ++i) server.sendTo(relay, answer(i));
      for (int i = 0; i < answerCount; ++i) {
        const Socket::Message received = application.receiveFrom();
        ASSERT_TRUE(received.text == answer(i)) << address << context << ": answer " << i;
        EXPECT_EQ(received.sender, server.local()) << address << context;
      }
    };
    answerInARun("");
    const Socket local =
        Socket::server(SOCK_DGRAM, address == server4 ? "0.0.0.0" : "::", server.local().port, Host::laptop);
    answerInARun(", beside a local socket on the sender's port");

    // A burst outruns the judging of its first datagram; the rest come past the queue, and still in turn.
    const Socket burst(SOCK_DGRAM, server.local());
    constexpr int burstSize = 200;
    // Each datagram holds its own number, so a lost, doubled or overtaken one shows at the first
    // mismatch.
    for (int i = 0; i < burstSize; ++i) burst.sendTo(server.local(), std::to_string(i));
    for (int i = 0; i < burstSize; ++i) ASSERT_EQ(server.receiveFrom().text, std::to_string(i)) << address;
  }
}

LAB_TEST(Relaying, AnICMPErrorDoesNotEndItsDestination) {
  const Extension extension = claimEverything();
  for (const std::string& address : {server4, server6}) {
    const NWEndpoint closed = NWEndpoint::parse(address, 443).value();
    const Socket application(SOCK_DGRAM, closed);
    // Absolute counters, zeros included, of the datagrams that found no socket on the far host;
    // reading them leaves nstat's history as it was.
    const auto refusals = [] { return shell(R"("$TAVORO_LAB" internet nstat -asz UdpNoPorts Udp6NoPorts)"); };
    const std::string before = refusals();
    application.sendTo(closed, "to nobody");
    // Only once the far host has counted the datagram as undeliverable may a server open the port,
    // or the datagram could reach it and cause no error.
    eventually("the refusal", [&] { return refusals() != before; });
    // The same application socket now writes to the same destination, where a server listens at
    // last: the flow must still carry datagrams after the error.
    EXPECT_EQ(routeOfDatagram(application, Socket::server(SOCK_DGRAM, address, closed.port)), "eth0");
  }
}

}  // namespace
}  // namespace tavoro::test
