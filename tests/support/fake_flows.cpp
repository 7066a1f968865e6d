/*
 * Test doubles for both ends of a relay. While a FakeNetwork lives, it replaces the connection
 * factory, so each connection made is a FakeConnection that shares one FakePeer with the test. The
 * code under test drives the connection. The test reads the calls recorded in the peer, and feeds
 * it the states and outcomes that pending operations wait for. The flows do the same, but keep
 * their records and outcomes in themselves.
 */
#include "support/fake_flows.h"

#include <gtest/gtest.h>

namespace tavoro::test {
namespace {

using platform::Data;
using platform::NWConnectionState;

/// Also holds its user to the contract: every call after the start comes on the start's queue.
class FakeConnection final : public platform::NWConnection {
 public:
  explicit FakeConnection(std::shared_ptr<FakePeer> peer) : peer_(std::move(peer)) {}

  void start(const platform::DispatchQueue& queue, StateUpdateHandler onState) override {
    queue_ = queue;
    // Hands the test a reporter and reports nothing by itself: states come only from
    // FakePeer::enter. The reporter hops to the start's queue, so enter may run on the test's own
    // thread.
    peer_->stateReporter([queue, onState](NWConnectionState state) { queue.async([=] { onState(state); }); });
  }

  void cancel() override { close("cancel"); }
  void forceCancel() override { close("forceCancel"); }
  void finishSending() override { record("finishSending"); }

  Task<Result<>> send(platform::StreamChunk content) override {
    // Read before the call is recorded, so a test that sees the send and then changes holdsSends
    // does not alter this one.
    const bool waits = peer_->holdsSends;
    record("send " + std::string(platform::asText(std::move(content).take())));
    if (waits) co_return co_await peer_->sends.next();
    co_return Result<>();
  }

  /// Takes one datagram at a time, the least that the contract allows.
  Task<Result<std::size_t>> sendMessages(std::span<const Data> messages) override {
    // The span must not be empty. The result 1 says that only the first message was taken, however
    // many were offered.
    const Result<> sent = co_await send(chunk(platform::asText(messages.front()).substr(0, 16)));
    if (!sent) co_return failure(sent.error());
    co_return 1;
  }

  Task<Result<Received>> receive(std::size_t /*maximumLength*/) override { return peer_->receives.next(); }
  Task<Result<std::vector<Data>>> receiveMessages() override { return peer_->messages.next(); }

 private:
  void record(const std::string& call) {
    EXPECT_TRUE(!queue_ || queue_->isCurrent()) << call;
    peer_->calls(call);
  }

  void close(const std::string& call) {
    // The outcomes close before the call is recorded, so a test that sees "cancel" knows that
    // waiting operations are already being ended.
    peer_->sends.close();
    peer_->receives.close();
    peer_->messages.close();
    record(call);
  }

  const std::shared_ptr<FakePeer> peer_;
  std::optional<platform::DispatchQueue> queue_;
};

}  // namespace

platform::NWEndpoint endpoint(const std::string& address, std::uint16_t port) {
  return platform::NWEndpoint::parse(address, port).value();
}

platform::StreamChunk chunk(std::string_view text) {
  return platform::StreamChunk(platform::toData(text));
}

Task<Result<>> FakeTCPFlow::writeData(platform::StreamChunk data) {
  calls("write " + std::string(platform::asText(std::move(data).take())));
  co_return writeOutcome;
}

Task<Result<>> FakeUDPFlow::writeDatagrams(std::vector<platform::Datagram> datagrams) {
  // Recorded even when writeOutcome is a failure, so a test can see what was attempted.
  for (platform::Datagram& datagram : datagrams) written(std::move(datagram));
  co_return writeOutcome;
}

void FakeUDPFlow::send(const platform::NWEndpoint& to, const std::vector<std::string>& texts) {
  std::vector<platform::Datagram> batch;
  batch.reserve(texts.size());
  for (const std::string& text : texts) batch.push_back({platform::toData(text), to});
  // One call gives one result of readDatagrams. Empty `texts` still deliver a batch, with nothing
  // in it.
  reads(std::move(batch));
}

void FakePeer::enter(NWConnectionState::Kind kind) {
  NWConnectionState state{kind};
  if (kind == NWConnectionState::Kind::waiting) state.error = Error::posix(ENETDOWN);
  if (kind == NWConnectionState::Kind::failed) state.error = Error::posix(ECONNREFUSED);
  // Waits for the reporter that start() records, so a test may call this before the connection is
  // started.
  stateReporter.waitForFirst()(state);
}

FakeNetwork::FakeNetwork()
    : scope_(platform::overrideDependency<platform::NWConnectionFactoryKey>(
          [record = Recorder(*this)](const platform::NWEndpoint& to,
                                     const platform::NWParameters& parameters) {
            const auto peer = std::make_shared<FakePeer>();
            peer->endpoint = to;
            peer->parameters = parameters;
            // Recorded at creation, not at the start, so a peer's index follows the order in which
            // connections are made.
            record(peer);
            return std::make_unique<FakeConnection>(peer);
          })) {}

}  // namespace tavoro::test
