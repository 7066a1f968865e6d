#include <gmock/gmock.h>

#include "ferrolite/relay/flow_adapters.h"
#include "ferrolite/relay/tcp_flow_handler.h"
#include "ferrolite/relay/udp_destination.h"
#include "ferrolite/relay/udp_flow_handler.h"
#include "platform/system/system_version.h"
#include "support/captured_log.h"
#include "support/fake_flows.h"
#include "support/run_task.h"
#include "support/test_clock.h"

namespace tavoro::ferrolite {
namespace {

using platform::Data;
using platform::Datagram;
using platform::toData;
using test::chunk;
using test::endpoint;
using test::FakePeer;
using testing::ElementsAre;
using testing::IsEmpty;
using State = platform::NWConnectionState::Kind;
using Received = platform::NWConnection::Received;

const platform::NWInterface cable{"eth0"};
const platform::NWInterface tunnel{"wg0"};
const platform::NWEndpoint server = endpoint("192.0.2.1", 443);
const platform::NWEndpoint otherServer = endpoint("2001:db8::1", 443);
const auto broken = failure(Error::posix(EIO));

platform::DependencyScope onAnOlderSystem() {
  return platform::overrideDependency<platform::SystemVersionKey>({14, 7, 0});
}

/// A pointer to `flow` that says when its last copy is gone, and so every task of the relay that held it.
template <class Flow>
std::shared_ptr<Flow> lend(const std::shared_ptr<Flow>& flow, const test::Recorder<bool>& released) {
  return {flow.get(), [flow, released](Flow*) { released(true); }};
}

TEST(AsyncConnection, KeepsEarlyStatesForItsReaderAndIsCancelledWhenDropped) {
  const test::FakeNetwork network;
  const platform::DispatchQueue queue;
  auto connection = std::make_unique<AsyncConnection>(server, platform::NWParameters());
  connection->start(queue);
  network.peer().enter(State::preparing);
  queue.async([&] { connection->cancel(); });
  network.peer().enter(State::cancelled);
  EXPECT_EQ(test::run(connection->states().next(), queue).value().kind, State::preparing);
  EXPECT_FALSE(test::run(connection->states().next(), queue));

  AsyncConnection(server, {}).start(queue);
  EXPECT_THAT(network.peer(1).calls.waitFor(1), ElementsAre("cancel"));
}

/// A relay between a fake application and a fake server.
struct TCPRelay {
  FakePeer& start() {
    relay->start([record = closes] { record(true); });
    return network.peer();
  }

  FakePeer& connect() {
    start().enter(State::ready);
    flow->calls.waitFor(1);
    return network.peer();
  }

  void waitForEnd() const { log.waitForMessage("TCP tunnel connection closed"); }

  const test::CapturedLog log;
  const test::FakeNetwork network;
  const std::shared_ptr<test::FakeTCPFlow> flow = std::make_shared<test::FakeTCPFlow>();
  test::Recorder<bool> flowReleased;
  std::shared_ptr<TCPFlowHandler> relay = TCPFlowHandler::make(lend(flow, flowReleased), cable);
  test::Recorder<bool> closes;
};

TEST(TCPFlowHandler, OpensTheFlowOnceAndOnlyWhenTheConnectionIsReady) {
  TCPRelay tcp;
  FakePeer& peer = tcp.start();
  EXPECT_EQ(peer.endpoint, tcp.flow->remote);
  EXPECT_EQ(peer.parameters.requiredInterface, cable);
  for (const State state : {State::setup, State::preparing, State::waiting}) peer.enter(state);
  tcp.log.waitForMessage("TCP connection waiting: Network is down");
  EXPECT_THAT(tcp.flow->calls.values(), IsEmpty());

  for (const State state : {State::ready, State::ready, State::cancelled}) peer.enter(state);
  tcp.waitForEnd();
  EXPECT_THAT(tcp.flow->calls.values(), ElementsAre("open", "closeRead with error", "closeWrite with error"));
}

TEST(TCPFlowHandler, AnApplicationThatHasFinishedSendingStillGetsItsAnswer) {
  TCPRelay tcp;
  FakePeer& peer = tcp.connect();
  tcp.flow->reads(chunk("question"));
  tcp.flow->reads(chunk(""));
  EXPECT_THAT(peer.calls.waitFor(2), ElementsAre("send question", "finishSending"));

  peer.receives(Received{chunk(""), false});
  peer.receives(Received{chunk("ans"), false});
  peer.receives(Received{chunk("wer"), true});
  tcp.waitForEnd();
  EXPECT_THAT(tcp.flow->calls.values(),
              ElementsAre("open", "write ans", "write wer", "closeWrite", "closeRead", "closeWrite"));
  EXPECT_EQ(peer.calls.values().back(), "cancel");
  EXPECT_EQ(tcp.closes.values().size(), 1);
}

TEST(TCPFlowHandler, AServerThatHasFinishedSendingStillGetsTheRest) {
  TCPRelay tcp;
  FakePeer& peer = tcp.connect();
  peer.receives(Received{chunk(""), true});
  EXPECT_THAT(tcp.flow->calls.waitFor(2), ElementsAre("open", "closeWrite"));

  tcp.flow->reads(chunk("rest"));
  tcp.flow->reads(chunk(""));
  tcp.waitForEnd();
  EXPECT_THAT(peer.calls.values(), ElementsAre("send rest", "finishSending", "cancel"));
}

TEST(TCPFlowHandler, AStalledDirectionHoldsOneChunkAndNotTheOtherDirection) {
  TCPRelay tcp;
  FakePeer& peer = tcp.connect();
  peer.holdsSends = true;
  tcp.flow->reads(chunk("one"));
  tcp.flow->reads(chunk("two"));
  peer.calls.waitFor(1);
  peer.receives(Received{chunk("back"), false});
  EXPECT_EQ(tcp.flow->calls.waitFor(2).back(), "write back");
  EXPECT_THAT(peer.calls.values(), ElementsAre("send one"));

  peer.sends({});
  EXPECT_THAT(peer.calls.waitFor(2), ElementsAre("send one", "send two"));
  test::run(tcp.relay->stop());
}

TEST(TCPFlowHandler, AFailureOrAStopResetsBothSidesOnceAndFreesTheRelay) {
  const std::pair<const char*, void (*)(TCPRelay&)> endings[] = {
      {"TCP flow handler connection failed: Connection refused",
       [](TCPRelay& tcp) { tcp.start().enter(State::failed); }},
      {"Failed to open TCP flow: Input/output error",
       [](TCPRelay& tcp) {
         tcp.flow->openOutcome = broken;
         tcp.connect();
       }},
      {"Error reading from TCP flow: Input/output error",
       [](TCPRelay& tcp) {
         tcp.connect();
         tcp.flow->reads(broken);
       }},
      {"Error sending to tunnel: Input/output error",
       [](TCPRelay& tcp) {
         tcp.connect().holdsSends = true;
         tcp.network.peer().sends(broken);
         tcp.flow->reads(chunk("lost"));
       }},
      {"Error receiving from tunnel: Input/output error",
       [](TCPRelay& tcp) { tcp.connect().receives(broken); }},
      {"Error writing to TCP flow: Input/output error",
       [](TCPRelay& tcp) {
         tcp.flow->writeOutcome = broken;
         tcp.connect().receives(Received{chunk("last"), true});
       }},
      {"TCP flow closed by client",
       [](TCPRelay& tcp) {
         tcp.flow->reads(chunk(""));
         tcp.connect().calls.waitFor(1);
         test::run(tcp.relay->stop());
       }},
  };
  for (const auto& [line, end] : endings) {
    SCOPED_TRACE(line);
    TCPRelay tcp;
    end(tcp);
    tcp.waitForEnd();
    test::run(tcp.relay->stop());
    tcp.relay.reset();
    tcp.flowReleased.waitFor(1);
    EXPECT_EQ(tcp.log.count(line), 1);
    const auto calls = tcp.flow->calls.values();
    EXPECT_THAT(std::vector(calls.end() - 2, calls.end()),
                ElementsAre("closeRead with error", "closeWrite with error"));
    EXPECT_THAT(calls, testing::Not(testing::Contains("closeWrite")));
    EXPECT_EQ(tcp.network.peer().calls.values().back(), "forceCancel");
    EXPECT_EQ(tcp.closes.values().size(), 1);
  }
}

TEST(TCPFlowHandler, IsNotMadeForAFlowWithoutARemoteEndpoint) {
  const auto scope = onAnOlderSystem();
  const TCPRelay tcp;
  EXPECT_EQ(tcp.relay, nullptr);
  EXPECT_THAT(tcp.log.messages(), ElementsAre("Cannot get remote endpoint for TCP flow"));
}

class UDPRelay : public testing::Test {
 protected:
  void start() {
    relay->start([record = closes] { record(true); });
  }

  /// Has the application send `texts`, and gives the peer of the connection that is made for them.
  FakePeer& sendToNewDestination(const platform::NWEndpoint& to, const std::vector<std::string>& texts) {
    const std::size_t known = network.values().size();
    flow->send(to, texts);
    return network.peer(known);
  }

  void TearDown() override {
    test::run(relay->stop());
    relay.reset();
    flowReleased.waitFor(1);
    EXPECT_EQ(closes.values().size(), 1);
    EXPECT_THAT(flow->calls.values(), ElementsAre("open", "closeRead", "closeWrite"));
    for (const auto& peer : network.values()) EXPECT_EQ(peer->calls.values().back(), "cancel");
  }

  const test::CapturedLog log;
  const test::FakeNetwork network;
  const std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
  const platform::DependencyScope scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  const std::shared_ptr<test::FakeUDPFlow> flow = std::make_shared<test::FakeUDPFlow>();
  test::Recorder<bool> flowReleased;
  std::shared_ptr<UDPFlowHandler> relay = std::make_shared<UDPFlowHandler>(
      lend(flow, flowReleased), cable, tunnel, std::make_shared<StringSet>(), All{});
  test::Recorder<bool> closes;
};

TEST(UDPFlowHandler, LeavesToTheNormalRouteJustWhatItWouldSendThereItself) {
  const auto dnsServers = std::make_shared<StringSet>(StringSet{"192.0.2.53"});
  const Only listed{std::make_shared<StringSet>(StringSet{"192.0.2.1"})};
  const struct {
    EndpointForwardingMode mode;
    platform::NWEndpoint to;
    bool takesNormalRoute;
  } cases[] = {
      {listed, endpoint("192.0.2.9", 443), true},
      {listed, otherServer, true},
      {listed, server, false},
      {listed, endpoint("192.0.2.9", 53), false},
      {listed, endpoint("192.0.2.53", 443), false},
      {All{}, endpoint("192.0.2.9", 443), false},
  };
  for (const auto& [mode, to, takesNormalRoute] : cases) {
    const auto flow = std::make_shared<test::FakeUDPFlow>();
    const UDPFlowHandler relay(flow, cable, tunnel, dnsServers, mode);
    ASSERT_TRUE(flow->normalRoute);
    EXPECT_EQ(flow->normalRoute(to), takesNormalRoute) << to.description();
    EXPECT_EQ(!relay.requiredInterface(to), takesNormalRoute) << to.description();
  }
}

TEST_F(UDPRelay, EachDestinationHasOneConnectionThatKeepsTheOrderAndEveryAnswer) {
  start();
  FakePeer& first = sendToNewDestination(server, {"a", ""});
  FakePeer& second = sendToNewDestination(otherServer, {"x"});
  flow->send(server, {"b"});
  for (const State state : {State::ready, State::waiting, State::ready}) first.enter(state);
  EXPECT_THAT(first.calls.waitFor(3), ElementsAre("send a", "send ", "send b"));
  EXPECT_TRUE(first.parameters.allowLocalEndpointReuse);

  second.enter(State::ready);
  first.messages(std::vector<Data>{toData("1"), Data()});
  first.messages(std::vector<Data>{toData("2")});
  flow->written.waitFor(3);
  second.messages(std::vector<Data>{toData("3")});
  EXPECT_THAT(flow->written.waitFor(4),
              ElementsAre(Datagram{toData("1"), server}, Datagram{{}, server}, Datagram{toData("2"), server},
                          Datagram{toData("3"), otherServer}));
  EXPECT_EQ(network.values().size(), 2);
  EXPECT_EQ(log.count("Started parallel data forwarding tasks for 192.0.2.1:443"), 1);

  test::run(relay->stop());
  log.waitForMessage("Cleaning up 2 connection lifecycle tasks and 2 data forwarding task pairs");
  log.waitForMessage("Receive loop ended for 192.0.2.1:443");
  EXPECT_EQ(log.count("Error"), 0);
  std::vector<std::size_t> steps;
  const std::string_view cleanupSteps[] = {"Cancelled data forwarding tasks for endpoint ",
                                           "Finished send channel for endpoint ",
                                           "Cancelled connection lifecycle task for endpoint "};
  for (const std::string& line : log.messages()) {
    for (std::size_t step = 0; step < std::size(cleanupSteps); ++step)
      if (line.starts_with(cleanupSteps[step])) steps.push_back(step);
  }
  EXPECT_THAT(steps, ElementsAre(0, 0, 1, 1, 2, 2));
}

TEST_F(UDPRelay, AnErrorCostsOnlyTheDatagramsThatItHit) {
  flow->writeOutcome = broken;
  start();
  FakePeer& peer = sendToNewDestination(server, {"lost", "kept"});
  peer.holdsSends = true;
  peer.sends(broken);
  peer.sends({});
  peer.enter(State::ready);
  EXPECT_THAT(peer.calls.waitFor(2), ElementsAre("send lost", "send kept"));
  EXPECT_EQ(log.count("Failed to send datagram to 192.0.2.1:443: Input/output error"), 1);

  peer.messages(std::vector<Data>{toData("1")});
  peer.messages(std::vector<Data>{toData("2")});
  peer.messages(broken);
  log.waitForMessage("Error receiving from 192.0.2.1:443: Input/output error");
  EXPECT_EQ(log.count("Failed to write response to flow: Input/output error"), 2);
  flow->send(server, {"still"});
  EXPECT_EQ(peer.calls.waitFor(3).back(), "send still");
}

TEST_F(UDPRelay, DropsWhatADestinationThatIsNotReadyHasNoRoomFor) {
  const std::string large(UDPDestination::channelCapacity * 2 / 5, '.');
  start();
  FakePeer& peer = sendToNewDestination(server, {"1" + large, "2" + large, "3" + large});
  peer.enter(State::ready);
  peer.calls.waitFor(2);
  flow->send(server, {"4" + large});
  using testing::StartsWith;
  EXPECT_THAT(peer.calls.waitFor(3),
              ElementsAre(StartsWith("send 1"), StartsWith("send 2"), StartsWith("send 4")));
}

TEST_F(UDPRelay, AnEndedDestinationKeepsNothingAndIsNotSetUpAgain) {
  start();
  sendToNewDestination(server, {"before"}).enter(State::failed);
  log.waitForMessage("Connection lifecycle ended for 192.0.2.1:443");
  flow->send(server, {"after"});
  flow->send(server, {});
  closes.waitFor(1);  // with the clock at rest: there was nothing to linger for
  EXPECT_EQ(network.values().size(), 1);
  EXPECT_THAT(network.peer().calls.values(), ElementsAre("cancel"));
}

TEST_F(UDPRelay, SendsWhatAClosedSocketLeftBehindButDoesNotWaitForEver) {
  start();
  FakePeer& late = sendToNewDestination(server, {"last words"});
  sendToNewDestination(otherServer, {"never ready"});
  flow->send(server, {});
  clock->waitForAlarms(1);
  late.enter(State::ready);
  EXPECT_THAT(late.calls.waitFor(1), ElementsAre("send last words"));
  EXPECT_THAT(closes.values(), IsEmpty());
  clock->advance(UDPFlowHandler::lingerTime);
  closes.waitFor(1);
}

TEST_F(UDPRelay, EndsAsSoonAsWhatWasLeftBehindIsSent) {
  start();
  FakePeer& peer = sendToNewDestination(server, {"last words"});
  flow->send(server, {});
  clock->waitForAlarms(1);
  peer.enter(State::ready);
  closes.waitFor(1);
  EXPECT_THAT(peer.calls.values(), ElementsAre("send last words", "cancel"));
}

TEST_F(UDPRelay, AStopDoesNotLinger) {
  start();
  sendToNewDestination(server, {"never ready"});
  flow->send(server, {});
  clock->waitForAlarms(1);
}

TEST_F(UDPRelay, IgnoresAStopBeforeTheStartAndASecondStart) {
  test::run(relay->stop());
  EXPECT_THAT(flow->calls.values(), IsEmpty());
  start();
  relay->start([] { ADD_FAILURE(); });
  flow->calls.waitFor(1);
}

TEST_F(UDPRelay, CleansUpAfterAFailedOpen) {
  flow->openOutcome = broken;
  start();
  closes.waitFor(1);
  EXPECT_EQ(log.count("UDP flow handler error: Input/output error"), 1);
}

class OlderSystem : public testing::Test {
 protected:
  /// Gives the flow an older operation that records its arguments and answers, or throws, `outcome`.
  void implement(const std::string& selector, std::any outcome) {
    flow.legacy.methods[selector] = [this, outcome](std::vector<std::any> given) -> Task<std::any> {
      arguments = std::move(given);
      if (const auto* error = std::any_cast<Error>(&outcome)) throw Error(*error);
      co_return outcome;
    };
  }

  const platform::DependencyScope scope = onAnOlderSystem();
  test::FakeUDPFlow flow;
  std::vector<std::any> arguments;
};

TEST_F(OlderSystem, WhatAFlowLacksIsAnErrorOrNoEndpoint) {
  EXPECT_EQ(test::run(universalOpen(flow, {})).error(), Error("TavoroVPNFerrolite.FlowOpenError", 1));
  EXPECT_EQ(test::run(universalReadDatagrams(flow)).error(),
            Error("TavoroVPNFerrolite.UniversalReadDatagramsError", 1));
  EXPECT_EQ(test::run(universalWriteDatagrams(flow, {})).error(),
            Error("TavoroVPNFerrolite.UniversalWriteError", 1));
  flow.legacy.values["localEndpoint"] = std::string("192.0.2.1:443");
  EXPECT_EQ(universalLocalEndpoint(flow), std::nullopt);
  flow.legacy.values["localEndpoint"] = server;
  EXPECT_EQ(universalLocalEndpoint(flow), server);
}

TEST_F(OlderSystem, AReadSkipsUnusableElements) {
  const std::string read = "readDatagramsWithCompletionHandler:";
  implement(read, std::any(LegacyDatagramArray{
                      LegacyDatagram{{"data", toData("a")}, {"remoteEndpoint", server}},
                      LegacyDatagram{{"remoteEndpoint", server}},
                      LegacyDatagram{{"data", toData("b")}, {"remoteEndpoint", 7}}, 7,
                      LegacyDatagram{{"data", toData("c")}, {"remoteEndpoint", otherServer}}}));
  EXPECT_THAT(test::run(universalReadDatagrams(flow)).value(),
              ElementsAre(Datagram{toData("a"), server}, Datagram{toData("c"), otherServer}));
  implement(read, std::any());
  EXPECT_THAT(test::run(universalReadDatagrams(flow)).value(), IsEmpty());
  implement(read, broken.error());
  EXPECT_TRUE(test::run(universalReadDatagrams(flow)).error().isPosix(EIO));
}

TEST_F(OlderSystem, AnOpenAndAWritePassTheirArgumentsUntyped) {
  implement("openWithLocalEndpoint:completionHandler:", std::any());
  EXPECT_TRUE(test::run(universalOpen(flow, std::nullopt)));
  EXPECT_FALSE(arguments.at(0).has_value());

  implement("writeDatagrams:sentBy:completionHandler:", std::any());
  EXPECT_TRUE(test::run(universalWriteDatagrams(flow, {{toData("a"), server}})));
  const auto datagram =
      std::any_cast<LegacyDatagram>(std::any_cast<LegacyDatagramArray>(arguments.at(0)).at(0));
  EXPECT_EQ(std::any_cast<Data>(datagram.at("data")), toData("a"));
  EXPECT_EQ(std::any_cast<platform::NWEndpoint>(datagram.at("remoteEndpoint")), server);
  EXPECT_FALSE(arguments.at(1).has_value());
  EXPECT_THAT(flow.calls.values(), IsEmpty());
}

}  // namespace
}  // namespace tavoro::ferrolite
