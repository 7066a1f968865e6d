/*
 * Runs connections against plain sockets on loopback, then parses packets built byte by byte. The
 * fixture binds a server, connects to the address it got, and makes its calls on the connection
 * from one queue while the test thread waits. The tests look at both ends, since what the plain
 * socket receives shows how the connection sent or closed.
 */
#include <numeric>

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/dependencies/dependencies.h"
#include "platform/interception/packet.h"
#include "platform/network/connection.h"
#include "platform/network/socket_address.h"
#include "support/run_task.h"

namespace tavoro::platform {
namespace {

using Kind = NWConnectionState::Kind;

/// A connection to a plain socket on loopback.
class Connection : public testing::Test {
 protected:
  // Cancels on the queue and waits for that before the members go. It needs a connection, so each
  // test has to connect at least once.
  ~Connection() override {
    onQueue([&] { connection_->forceCancel(); });
  }

  // With port 0 the kernel picks a free port, and getsockname reads it back into address_, which
  // connect() uses afterwards.
  void bindServer(int type, std::uint16_t port = 0) {
    server_ = FileDescriptor(::socket(AF_INET, type, 0));
    address_ = SocketAddress(*NWEndpoint::parse("127.0.0.1", port));
    ASSERT_EQ(::bind(server_.get(), &address_.generic, address_.size), 0);
    ::getsockname(server_.get(), &address_.generic, &address_.size);
  }

  // Returns the second state reported, since the outcome follows one earlier state.
  NWConnectionState connect(NWParameters parameters) {
    connection_ = dependency<NWConnectionFactoryKey>()(address_.endpoint(), parameters);
    const test::Recorder<NWConnectionState> states;
    onQueue([&] { connection_->start(queue_, states); });
    return states.waitFor(2).at(1);
  }

  // The kernel completes the handshake for a listening socket before accept is called, so one
  // thread can wait for the ready state first and accept afterwards.
  FileDescriptor connectStream() {
    bindServer(SOCK_STREAM);
    ::listen(server_.get(), 1);
    EXPECT_EQ(connect({}).kind, Kind::ready);
    return FileDescriptor(::accept(server_.get(), nullptr, nullptr));
  }

  // Blocks until the work has run, which keeps the references it captures valid.
  void onQueue(const std::function<void()>& work) {
    test::run(spawn(queue_, [&]() -> Task<void> { co_return work(); }).wait());
  }

  template <class T>
  T run(Task<Result<T>> call) {
    return valueOrThrow(test::run(std::move(call), queue_));
  }

  const DispatchQueue queue_;
  FileDescriptor server_;
  SocketAddress address_;
  std::unique_ptr<NWConnection> connection_;
};

TEST_F(Connection, ReceivesABulkStreamWholeAlsoPastUrgentData) {
  const FileDescriptor peer = connectStream();
  Data sent(50'000);
  // The bytes count up and wrap at 256, so a single lost or extra byte shifts the rest and shows
  // in the comparison.
  std::iota(sent.begin(), sent.end(), 0);
  ASSERT_EQ(::send(peer.get(), sent.data(), 40'000, 0), 40'000);
  // The urgent byte travels outside the normal stream: it must neither appear in the received data
  // nor end the reading at byte 40,000.
  ASSERT_EQ(::send(peer.get(), "!", 1, MSG_OOB), 1);
  ASSERT_EQ(::send(peer.get(), &sent[40'000], 10'000, 0), 10'000);
  ::shutdown(peer.get(), SHUT_WR);

  Data received;
  for (bool isComplete = false; !isComplete;) {
    // One call may return less than it allows, and the last content may arrive together with
    // isComplete, so the content is kept before the loop ends.
    NWConnection::Received next = run(connection_->receive(1 << 19));
    isComplete = next.isComplete;
    std::ranges::copy(std::move(next.content).take(), std::back_inserter(received));
  }
  EXPECT_EQ(received, sent);
}

TEST_F(Connection, OnlyAnOrderlyCloseLooksLikeTheEndOfTheStream) {
  for (const bool isOrderly : {true, false}) {
    const FileDescriptor peer = connectStream();
    onQueue([&] { isOrderly ? connection_->cancel() : connection_->forceCancel(); });
    char byte = 0;
    // An orderly close reads as 0, the end of the stream, while a reset makes recv fail with -1.
    EXPECT_EQ(::recv(peer.get(), &byte, 1, 0), isOrderly ? 0 : -1);
  }
}

TEST_F(Connection, FailsWhenRefusedOrWithoutItsInterface) {
  // A bound socket that does not listen refuses connections. Once it listens, only the absent
  // interface can explain the second failure.
  bindServer(SOCK_STREAM);
  EXPECT_TRUE(connect({}).error.value().isPosix(ECONNREFUSED));
  ::listen(server_.get(), 1);
  EXPECT_EQ(connect({.requiredInterface = NWInterface{"absent0"}}).kind, Kind::failed);
}

TEST_F(Connection, DatagramsKeepTheirBoundsAndAnICMPErrorCostsNone) {
  bindServer(SOCK_DGRAM);
  ASSERT_EQ(connect({.protocol = TransportProtocol::udp}).kind, Kind::ready);
  // With the server closed, the next datagram draws an ICMP error that stays pending on the
  // connected socket. All five messages sent after the port is bound again must still arrive.
  server_ = {};
  const std::vector<Data> messages{Data(100, 1), Data(100, 2), Data(100, 3), Data(), Data(7, 4)};
  EXPECT_EQ(run(connection_->sendMessages(std::span(messages).first(1))), 1U);

  bindServer(SOCK_DGRAM, address_.endpoint().port);
  for (std::span<const Data> unsent = messages; !unsent.empty();) {
    // A call may send fewer messages than offered, so the span moves on by the count returned.
    unsent = unsent.subspan(run(connection_->sendMessages(unsent)));
  }
  for (const Data& message : messages) {
    // The buffer is larger than the longest message, so two datagrams of 100 bytes run together
    // would show as 200. The empty message arrives as a datagram of length 0.
    Data received(200);
    received.resize(::recv(server_.get(), received.data(), received.size(), 0));
    EXPECT_EQ(received, message);
  }
}

Data joined(std::initializer_list<Data> pieces) {
  Data bytes;
  for (const Data& piece : pieces) std::ranges::copy(piece, std::back_inserter(bytes));
  return bytes;
}

TEST(Packet, IsReadPastOptionsAndNeverBeyondItsEnd) {
  // The source port 0x3039 is 12345, and the length of 10 covers the 8-byte header and "hi".
  const Data udp{0x30, 0x39, 0, 53, 0, 10, 0, 0, 'h', 'i'};
  // The 6 in 0x46 counts header words of 4 bytes, giving 24 bytes. A parser that assumed 20 would
  // read the options as ports.
  const Data ipv4WithOption{0x46, 0, 0, 0, 0, 0, 0, 0, 64, 17, 0, 0, 192, 0, 2, 1, 192, 0, 2, 2, 1, 1, 1, 0};
  // Next header 60 announces an 8-byte options header, whose own first byte, 17, says that UDP
  // follows.
  const Data ipv6WithOption =
      joined({{0x60, 0, 0, 0, 0, 0, 60, 64}, Data(15), {1}, Data(15), {2}, {17}, Data(7)});
  const std::pair<Data, std::string> cases[] = {
      {joined({ipv4WithOption, udp}), "192.0.2.1:12345 192.0.2.2:53"},
      {joined({ipv6WithOption, udp}), "[::1]:12345 [::2]:53"}};
  for (const auto& [bytes, ends] : cases) {
    const Packet packet = parsePacket(bytes).value();
    EXPECT_EQ(packet.tuple.source.description() + " " + packet.tuple.destination.description(), ends);
    EXPECT_EQ(Data(packet.payload.begin(), packet.payload.end()), toData("hi"));
    // Tries every shorter prefix, from no bytes to one byte short. Even the longest is refused,
    // because the UDP length promises a byte that is gone.
    for (auto end = bytes.begin(); end != bytes.end(); ++end)
      EXPECT_FALSE(parsePacket(Data(bytes.begin(), end)));
  }
}

}  // namespace
}  // namespace tavoro::platform
