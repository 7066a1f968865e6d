#pragma once

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/dependencies/dependencies.h"
#include "platform/network/connection.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/async_stream.h"
#include "support/waiting.h"

// Both sides of a relay. The test supplies what their operations give, and reads what was done to them.
namespace tavoro::test {

/// The outcomes of an operation, which waits for the next one. Once closed, it fails with ECANCELED.
template <class T>
class Outcomes {
 public:
  void operator()(Result<T> outcome) { stream_.second.yield(std::move(outcome)); }
  void close() { stream_.second.finish(); }

  Task<Result<T>> next() {
    std::optional<Result<T>> outcome = co_await stream_.first.next();
    if (!outcome) co_return failure(Error::posix(ECANCELED));
    co_return std::move(*outcome);
  }

 private:
  using Stream = platform::AsyncStream<Result<T>>;

  std::pair<Stream, typename Stream::Continuation> stream_ = Stream::make();
};

platform::NWEndpoint endpoint(const std::string& address, std::uint16_t port);
platform::StreamChunk chunk(std::string_view text);

/// Records "open", "closeRead" and "closeWrite", the last two followed by " with error" where they have one.
template <class Flow, class Content>
class FakeFlow : public Flow {
 public:
  const platform::NEFlowMetaData& metaData() const override { return source; }
  const platform::LegacyFlowMembers* legacyMembers() const override { return &legacy; }

  Task<Result<>> open(std::optional<platform::NWEndpoint>) override {
    calls("open");
    co_return openOutcome;
  }

  void closeRead(std::optional<Error> error) override {
    reads.close();
    calls(error ? "closeRead with error" : "closeRead");
  }

  void closeWrite(std::optional<Error> error) override {
    calls(error ? "closeWrite with error" : "closeWrite");
  }

  platform::NEFlowMetaData source;
  platform::LegacyFlowMembers legacy;
  Result<> openOutcome;
  Result<> writeOutcome;
  Outcomes<Content> reads;
  Recorder<std::string> calls;
};

/// Also records "write <text>".
class FakeTCPFlow final : public FakeFlow<platform::NEAppProxyTCPFlow, platform::StreamChunk> {
 public:
  platform::NWEndpoint remoteFlowEndpoint() const override { return remote; }
  Task<Result<platform::StreamChunk>> readData() override { return reads.next(); }
  Task<Result<>> writeData(platform::StreamChunk data) override;

  platform::NWEndpoint remote = endpoint("192.0.2.1", 443);
};

class FakeUDPFlow final : public FakeFlow<platform::NEAppProxyUDPFlow, std::vector<platform::Datagram>> {
 public:
  std::optional<platform::NWEndpoint> localFlowEndpoint() const override { return std::nullopt; }
  Task<Result<std::vector<platform::Datagram>>> readDatagrams() override { return reads.next(); }
  Task<Result<>> writeDatagrams(std::vector<platform::Datagram> datagrams) override;

  /// Keeps the rule, and goes on delivering every datagram.
  void leaveToNormalRoute(std::function<bool(const platform::NWEndpoint&)> takesNormalRoute) override {
    normalRoute = std::move(takesNormalRoute);
  }

  /// Has the application send `texts` to one destination, as one batch.
  void send(const platform::NWEndpoint& to, const std::vector<std::string>& texts);

  Recorder<platform::Datagram> written;
  std::function<bool(const platform::NWEndpoint&)> normalRoute;
};

/// The far side of one connection.
struct FakePeer {
  /// Reports a state, once the connection has been started.
  void enter(platform::NWConnectionState::Kind kind);

  platform::NWEndpoint endpoint;
  platform::NWParameters parameters;

  /// "send <text>", "finishSending", "cancel" and "forceCancel". A datagram's text is cut to 16 characters.
  Recorder<std::string> calls;

  /// While this is set, each send waits for one of `sends`.
  std::atomic<bool> holdsSends = false;
  Outcomes<void> sends;
  Outcomes<platform::NWConnection::Received> receives;
  Outcomes<std::vector<platform::Data>> messages;
  Recorder<std::function<void(platform::NWConnectionState)>> stateReporter;
};

/// For its lifetime, the connections that are made are fakes, whose peers it records.
class FakeNetwork : public Recorder<std::shared_ptr<FakePeer>> {
 public:
  FakeNetwork();

  /// The peer of the connection that is made at position `index`.
  FakePeer& peer(std::size_t index = 0) const { return *waitFor(index + 1)[index]; }

 private:
  platform::DependencyScope scope_;
};

}  // namespace tavoro::test
