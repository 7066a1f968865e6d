/*
 * Puts a running extension under pressure from outside and checks what the test's own sockets see.
 * Load comes as thousands of connections or a flood, and want as a lowered descriptor limit, a
 * full packet queue, a flapping tunnel or a kill. Servers judge the route by the source address
 * that reaches them: eth0 for flows sent by the cable, wg0 for those in the tunnel. Readings of
 * descriptors and memory mean something only at rest, so the tests often wait for idleness between
 * a disturbance and the next reading or limit.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>

#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "platform/interception/verdict_queue.h"
#include "platform/network/socket_address.h"

// The extension under load and in want. Each ends with the bytes intact or a visible error, and never with a
// flow on the wrong interface. scripts/soak runs the long ones, which are disabled here.
namespace tavoro::test {
namespace {

using namespace std::chrono_literals;
using platform::NWEndpoint;
using platform::setSocketOption;

constexpr long mebibyte = 1 << 20;
// Serves as the hard limit throughout and as the soft limit that is put back at the end.
constexpr rlim_t usualLimit = 1024;

// Compares the processor time at both ends of a 200 ms nap. Less than 2 ms, or 1% of one core,
// counts as rest. A thread that spins would use about 200 ms and never pass, so this wait is also
// the check that the extension doesn't spin.
void waitUntilIdle(Extension& extension) {
  eventually("the extension to rest", [&] {
    const Usage before(extension);
    std::this_thread::sleep_for(200ms);
    return Usage(extension).processorTime - before.processorTime < 2ms;
  });
}

// Changes the limit of the running process from outside. Only the soft limit falls to `count`; the
// hard one stays at 1024, so a later call can raise the soft one again. Descriptors already open
// stay open: the limit only refuses new ones whose number would be `count` or higher.
void limitDescriptors(Extension& extension, rlim_t count) {
  const rlimit files{count, usualLimit};
  platform::checkSystemCall(::prlimit(extension.process().id(), RLIMIT_NOFILE, &files, nullptr), "prlimit");
}

// Raises this process's own soft limit to its hard one. Programs started afterwards inherit it, so
// call this before making the extension if that needs room too.
void allowManyDescriptors() {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
}

/// Sends the SYNs of `count` connections without waiting for any.
std::vector<Socket> beginConnecting(const NWEndpoint& to, std::size_t count) {
  std::vector<Socket> sockets;
  while (sockets.size() < count) {
    const Socket& socket = sockets.emplace_back(SOCK_STREAM, to);
    ::fcntl(socket.descriptor(), F_SETFL, O_NONBLOCK);
    // A connect that doesn't block reports EINPROGRESS once it is under way. The flag is then
    // cleared, so that later sends and receives on the socket block as usual.
    EXPECT_TRUE(socket.connect(to).error().isPosix(EINPROGRESS));
    ::fcntl(socket.descriptor(), F_SETFL, 0);
  }
  return sockets;
}

// Blocks until `count` connections have come, and expects the source of each to be eth0's address.
std::vector<Socket> acceptByTheCable(const Socket& listener, std::size_t count) {
  std::vector<Socket> sockets;
  while (sockets.size() < count)
    EXPECT_EQ(interfaceOf(sockets.emplace_back(listener.accept()).peer()), "eth0");
  return sockets;
}

/// Reads what is waiting at a UDP server, all of which must have come by `interface`.
void drain(const Socket& server, const std::string& interface) {
  while (server.isReadable()) ASSERT_EQ(interfaceOf(server.receiveFrom().sender), interface);
}

LAB_TEST(Faults, FiveThousandConnectionsAtOnceAreRelayedAndAStopResetsThemAll) {
  constexpr std::size_t count = isSanitized ? 500 : 5000;
  allowManyDescriptors();
  Extension extension = claimEverything();
  const Usage before(extension);
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  // Accepts in another thread, so that connections are taken while the rest are still being begun.
  auto accepting = std::async(std::launch::async, [&] { return acceptByTheCable(listener, count); });
  const std::vector<Socket> applications = beginConnecting(listener.local(), count);
  const std::vector<Socket> servers = accepting.get();

  for (std::size_t i = 0; i < count; ++i) applications[i].send(std::to_string(i));
  // The servers stand in the order of acceptance, which needn't be that of the applications. So a
  // server just echoes the number it got, and application i checks that i came back, which shows
  // that no two flows were crossed.
  for (const Socket& server : servers) server.send(valueOrThrow(server.receive()));
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(applications[i].receive(), std::to_string(i));
  // For 5000 connections this allows about 29 KiB each.
  expectMemoryWithin(140 * mebibyte, before, extension);

  // Read before the stop, since /proc has no figures for a process that has ended.
  const long memory = Usage(extension).memory;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(extension.stop(), 0);
  std::cout << "Held " << memory / mebibyte << " MiB; stopped in "
            << (std::chrono::steady_clock::now() - start) / 1ms << " ms\n";
  // Both ends must see a reset, not an orderly end, so that neither can take a stream that was cut
  // off for a complete one.
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(applications[i].isReset() && servers[i].isReset()) << i;
}

LAB_TEST(Faults, WithoutDescriptorsFlowsFailAndItNeitherSpinsNorStaysBroken) {
  Extension extension = claimEverything();
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket datagrams(SOCK_DGRAM, server.local());
  // Opened before the limit falls. It already has its descriptors and must keep working while new
  // flows fail.
  const Connection established = Connection::to(server6);

  // A flow takes two, so that between them these run out at the connect and at the accept.
  for (const long spare : {10, 11}) {
    waitUntilIdle(extension);
    // With 10 to spare, five flows use them all and the sixth can't get its first. With 11, the
    // sixth gets one and lacks its second. This counts on the open descriptors being numbered
    // without gaps, as the limit is on the number.
    limitDescriptors(extension, Usage(extension).descriptors + spare);
    std::vector<Socket> applications;
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
      const Socket& application = applications.emplace_back(SOCK_STREAM, listener.local());
      if (!application.connect(listener.local())) ++failures;
    }
    datagrams.sendTo(server.local(), "in want");
    // Still in want here, so this is where an extension that retries without pause would be
    // caught.
    waitUntilIdle(extension);
    // The server has sent nothing, so a socket that is readable has met an end or an error. This
    // finds connections that were made at first and failed afterwards. One may be counted twice,
    // which does no harm as only zero matters.
    failures += std::ranges::count_if(applications, &Socket::isReadable);
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(established.works());

    // The datagram may have been lost, which is allowed. If it did arrive, it must have come by
    // the cable.
    drain(server, "eth0");
    while (listener.isReadable()) listener.accept().reset();
    // Closing these ends their flows. The limit still stands, so the new flows below work only if
    // the extension has given the descriptors back.
    applications.clear();
    waitUntilIdle(extension);
    EXPECT_EQ(routeOfTCP(server4), "eth0");
    EXPECT_EQ(routeOfDatagram(datagrams, server), "eth0");
  }
  // Raised again before the extension is dropped, which stops it and expects status 0.
  limitDescriptors(extension, usualLimit);
}

LAB_TEST(Faults, WithoutDescriptorsASocketFromBeforeTheStartDoesNotSlipPast) {
  lab("tunnel-up narrow");
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  // Connecting fixes the socket's route and source address while no extension is running yet.
  ASSERT_TRUE(application.connect(server.local()));
  Extension extension({"inclusion", {thisProgram()}});
  waitUntilIdle(extension);
  // Only numbers 0 to 2 remain allowed, which the standard streams normally hold, so nothing new
  // can be opened.
  limitDescriptors(extension, 3);
  application.send("in want");
  waitUntilIdle(extension);
  limitDescriptors(extension, usualLimit);
  // Nothing need have arrived. What fails the test is a datagram that left by eth0 because the
  // extension couldn't take charge of it.
  drain(server, "wg0");
  application.send("in plenty");
  EXPECT_EQ(interfaceOf(server.receiveFrom().sender), "wg0");
}

LAB_TEST(Faults, AReaderThatStallsHoldsUpOnlyItsOwnSenderAndLosesNothing) {
  Extension extension = claimEverything();
  const Usage before(extension);
  const Connection connection = Connection::to(server4);
  std::string bytes(64 * mebibyte, '\0');
  // Marks every 509th byte with a running count. As 509 is an odd prime, leaving out or swapping a
  // block of, say, 4096 or 65,536 bytes moves the marks and shows in the comparison.
  for (std::size_t i = 0; i < bytes.size(); i += 509) bytes[i] = static_cast<char>(i / 509);
  auto sending = std::async(std::launch::async, [&] {
    connection.server.send(bytes);
    connection.server.finishSending();
  });
  // Without this the wait for rest could succeed before the relaying has begun.
  eventually("the first bytes", [&] { return connection.application.isReadable(); });
  waitUntilIdle(extension);
  // The sender must still be blocked: the extension stops reading when the application does, and
  // doesn't take in all 64 MiB. The memory limit of 8 MiB below checks the same from the other
  // side.
  EXPECT_EQ(sending.wait_for(0s), std::future_status::timeout);
  expectMemoryWithin(8 * mebibyte, before, extension);
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  // Compared inside EXPECT_TRUE, so that a failure doesn't print two texts of 64 MiB.
  EXPECT_TRUE(connection.application.receiveAll() == bytes);
  sending.get();
}

LAB_TEST(Faults, AUDPFloodStarvesNeitherOtherFlowsNorAStop) {
  Extension extension = claimEverything();
  const Usage before(extension);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  application.sendTo(server.local(), "hello");
  // The extension's own address on the cable, as the server sees it. Flooding it drives the
  // direction back to the application too.
  const NWEndpoint relay = server.receiveFrom().sender;

  std::atomic<long> sent = 0;
  // Counts attempts, whether or not the kernel takes the datagram. Each thread gets its own copy
  // of `to`, but only a pointer to the socket, so the sockets must be declared before the threads
  // and thus outlive them.
  const auto flood = [&sent](std::stop_token stop, const Socket* from, const NWEndpoint& to) {
    const std::string datagram(1200, 'x');
    const platform::SocketAddress address(to);
    for (; !stop.stop_requested(); ++sent)
      ::sendto(from->descriptor(), datagram.data(), datagram.size(), 0, &address.generic, address.size);
  };
  const std::jthread outward(flood, &application, server.local());
  const std::jthread inward(flood, &server, relay);
  // Goes on for at least ten rounds and 100,000 attempts, about 120 MB of payload, against an
  // allowed growth of 32 MiB.
  for (int round = 0; round < 10 || sent < 100'000; ++round) {
    ASSERT_EQ(routeOfTCP(server6), "eth0");
    ASSERT_EQ(routeOfUDP(server6), "eth0");
    ASSERT_EQ(interfaceOf(server.receiveFrom().sender), "eth0");
  }
  expectMemoryWithin(32 * mebibyte, before, extension);
  // The floods are still running here; their threads are asked to stop and joined only when they
  // go out of scope.
  EXPECT_EQ(extension.stop(), 0);
}

LAB_TEST(Faults, AFullVerdictQueueLetsNothingSlipPast) {
  constexpr std::size_t tooMany = platform::VerdictQueue::capacity + 100;
  allowManyDescriptors();
  lab("tunnel-up full");
  // One worker, whose two queues take every packet.
  Extension extension({.mode = "exclusion", .ips = {server4}, .workers = 1});
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  // Packets waiting for a verdict count against the sender's buffer. At its usual size the socket
  // would refuse to send long before the queue was full.
  setSocketOption(application.descriptor(), SOL_SOCKET, SO_SNDBUFFORCE, 1 << 29);
  // Declared outside, so that the socket stays open after the hold. A closed one would not send
  // its SYN again.
  std::vector<Socket> last;
  extension.whileHeld([&] {
    for (std::size_t i = 0; i < tooMany; ++i) {
      const platform::SocketAddress to(server.local());
      ::sendto(application.descriptor(), "", 0, MSG_DONTWAIT, &to.generic, to.size);
    }
    // These only fill the queue. They will be declined, which is quick.
    beginConnecting(NWEndpoint::parse(otherServer4, 9).value(), tooMany);
    last = beginConnecting(listener.local(), 1);
    // Both queues have dropped packets, as the sixth and seventh columns count.
    EXPECT_EQ(shell("awk '$6 + $7 > 0' /proc/net/netfilter/nfnetlink_queue | wc -l"), "2\n");
    // The queues are full and nobody gives verdicts, so anything that arrived now would have gone
    // past the extension.
    EXPECT_FALSE(listener.isReadable());
    EXPECT_FALSE(server.isReadable());
  });
  waitUntilIdle(extension);
  // If the first SYN was dropped, this waits for the kernel to send it again, now that the
  // extension gives verdicts.
  acceptByTheCable(listener, 1);
  drain(server, "eth0");
  EXPECT_EQ(routeOfDatagram(application, server), "eth0");
}

LAB_TEST(Faults, AStopWithoutDescriptorsStillRestoresTheNetwork) {
  const std::string before = networkState();
  Extension extension = claimEverything();
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  waitUntilIdle(extension);
  // At two for a flow, 40 serve 20 of the 50 connections, so the stop begins with none to spare.
  limitDescriptors(extension, Usage(extension).descriptors + 40);
  const std::vector<Socket> applications = beginConnecting(listener.local(), 50);
  waitUntilIdle(extension);
  EXPECT_EQ(extension.stop(), 0);
  // The first state was taken before the tunnel came up, so the tunnel must go before the two can
  // be compared.
  lab("tunnel-down");
  EXPECT_EQ(networkState(), before);
}

LAB_TEST(Faults, ATunnelThatFlapsLosesNoByteAndLeaksNoFlow) {
  lab("tunnel-up narrow");
  Extension extension({"inclusion", {thisProgram()}});
  const Connection connection = Connection::to(server4);
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server4);
  const Socket application(SOCK_DGRAM, server.local());
  std::string sent;
  for (int flap = 0; flap < 10; ++flap) {
    // Down comes first, so each flap ends with the tunnel up. The stream carries "downup" ten
    // times, 60 bytes, half of whose writes are made while wg0 is down.
    for (const std::string state : {"down", "up"}) {
      shell("ip link set wg0 " + state);
      connection.application.send(state);
      sent += state;
      application.sendTo(server.local(), state);
      // Dropped at once, so the extension also meets flows that vanish while they are being set
      // up.
      beginConnecting(listener.local(), 1);
    }
  }
  connection.application.finishSending();
  EXPECT_EQ(connection.server.receiveAll(), sent);
  EXPECT_EQ(routeOfTCP(server4), "wg0");
  waitUntilIdle(extension);
  // Datagrams and connections may have been lost on the way, but none may have turned to eth0
  // while wg0 was down.
  drain(server, "wg0");
  while (listener.isReadable()) EXPECT_EQ(interfaceOf(listener.accept().peer()), "wg0");
  EXPECT_EQ(routeOfDatagram(application, server), "wg0");
}

void expectShortFlowsToLeaveNothingBehind(int count) {
  Extension extension = claimEverything();
  const Socket listener = Socket::server(SOCK_STREAM, server4);
  const Socket server = Socket::server(SOCK_DGRAM, server6);
  // Each pair is one TCP and one UDP flow. An ASSERT that fails in here leaves only this lambda,
  // and the caller goes on.
  const auto runFlows = [&](int pairs) {
    for (int i = 0; i < pairs; ++i) {
      Socket application(SOCK_STREAM, listener.local());
      valueOrThrow(application.connect(listener.local()));
      Connection connection{std::move(application), listener.accept()};
      ASSERT_TRUE(connection.works());
      ASSERT_EQ(interfaceOf(connection.server.peer()), "eth0");
      // Of every four connections the application resets one, the server resets another, and two
      // are simply dropped, so that each way of ending is tried for leaks.
      if (i % 4 == 0) connection.application.reset();
      if (i % 4 == 1) connection.server.reset();
      ASSERT_EQ(routeOfDatagram(Socket(SOCK_DGRAM, server.local()), server), "eth0");
    }
  };
  // Taken before the warm-up, unlike the memory, so descriptors that the warm-up leaks are found
  // as well.
  const long descriptors = Usage(extension).descriptors;
  runFlows(isSanitized ? 0 : 500);  // The log's buffers and the allocator reach their working size.
  const Usage before(extension);
  runFlows(count);
  eventually("the descriptors to be closed", [&] { return Usage(extension).descriptors <= descriptors + 1; });
  // Over 1000 pairs this allows about 3 KiB for each; over 50,000 it allows about 63 bytes, so the
  // long run finds far smaller leaks.
  expectMemoryWithin(3 * mebibyte, before, extension);
  std::cout << "From " << before.memory / 1024 << " to " << Usage(extension).memory / 1024 << " KiB\n";
}

LAB_TEST(Faults, ShortFlowsLeaveNothingBehind) {
  expectShortFlowsToLeaveNothingBehind(isSanitized ? 200 : 1000);
}

LAB_TEST(Faults, DISABLED_FiftyThousandShortFlowsOfEachKindLeaveNothingBehind) {
  expectShortFlowsToLeaveNothingBehind(50'000);
}

LAB_TEST(Faults, DISABLED_AKillAtAnyMomentOfTheStartLeavesTheNetworkWorking) {
  lab("tunnel-up full");
  const std::string before = networkState();
  const ExtensionSettings settings{"exclusion", {thisProgram()}};
  // Gives 100 starts, killed after 0, 4, 8 and so on up to 396 ms. Each begins with whatever the
  // killed one before it left behind.
  for (auto delay = 0ms; delay < 400ms; delay += 4ms) {
    Extension extension(settings, Extension::Start::doNotWait);
    std::this_thread::sleep_for(delay);
    extension.stop(SIGKILL);
    // A killed extension can't clean up. Whatever it left must not hold up traffic or still apply
    // the exclusion, so flows take the tunnel as if it had never run.
    ASSERT_EQ(routeOfTCP(server4), "wg0");
    ASSERT_EQ(routeOfUDP(server6), "wg0");
  }
  // An ordinary start and stop must also clear what the killed ones left, or the state would
  // differ from the first.
  Extension extension(settings);
  EXPECT_EQ(routeOfTCP(server4), "eth0");
  EXPECT_EQ(extension.stop(), 0);
  EXPECT_EQ(networkState(), before);
}

}  // namespace
}  // namespace tavoro::test
