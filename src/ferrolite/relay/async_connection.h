#pragma once

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/network/connection.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::ferrolite {

/// An `NWConnection` whose states are read as a stream. It never retries, times out or logs.
///
/// From `start` on it is used only on the queue given there, but it may be destroyed anywhere, which cancels
/// it.
class AsyncConnection {
 public:
  using StateStream = platform::AsyncStream<platform::NWConnectionState>;

  AsyncConnection(const platform::NWEndpoint& to, const platform::NWParameters& parameters);
  AsyncConnection(const AsyncConnection&) = delete;
  AsyncConnection& operator=(const AsyncConnection&) = delete;
  ~AsyncConnection();

  /// Every state in order, for one reader. After a cancel it gives those that were reported before, and ends.
  StateStream& states() { return states_.first; }
  const platform::NWEndpoint& nwEndpoint() const { return endpoint_; }

  void start(const platform::DispatchQueue& queue);
  void cancel();
  void forceCancel();

  // These are described in `NWConnection`.
  auto send(platform::StreamChunk content) { return connection_->send(std::move(content)); }
  void finishSending() { connection_->finishSending(); }
  auto receive(std::size_t maximumLength) { return connection_->receive(maximumLength); }
  auto sendMessages(std::span<const platform::Data> messages) { return connection_->sendMessages(messages); }
  auto receiveMessages() { return connection_->receiveMessages(); }

 private:
  void finishStates();

  const platform::NWEndpoint endpoint_;
  std::unique_ptr<platform::NWConnection> connection_;
  std::pair<StateStream, StateStream::Continuation> states_ = StateStream::make();
  std::optional<platform::DispatchQueue> queue_;
  bool isCancelled_ = false;
};

}  // namespace tavoro::ferrolite
