#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/network/endpoint.h"
#include "platform/network/interface.h"
#include "platform/network/stream_chunk.h"
#include "platform/runtime/task.h"

namespace tavoro::platform {

enum class TransportProtocol { tcp, udp };

struct NWParameters {
  TransportProtocol protocol = TransportProtocol::tcp;
  /// The connection leaves by this interface or not at all. Without one it takes the normal route.
  std::optional<NWInterface> requiredInterface;
  bool allowLocalEndpointReuse = false;
};

struct NWConnectionState {
  enum class Kind { setup, preparing, waiting, ready, failed, cancelled };

  Kind kind = Kind::setup;
  std::optional<Error> error;  ///< Why it is waiting, or has failed.
};

/// An outbound connection. Its own traffic is never offered to the transparent proxy.
///
/// From `start` on, every call is made on the queue given there, with at most one send and one receive
/// pending, and the connection outlives them. Only `cancel` is sure to end a pending call, which then fails
/// with ECANCELED; the cancellation of the calling task may or may not.
class NWConnection {
 public:
  using StateUpdateHandler = std::function<void(NWConnectionState)>;

  struct Received {
    StreamChunk content;
    bool isComplete = false;  ///< The peer has finished sending.
  };

  virtual ~NWConnection() = default;

  /// Connects. States are reported on `queue`; a TCP peer that refuses or can't be reached is `failed`. UDP
  /// reports such trouble with each send instead.
  virtual void start(const DispatchQueue& queue, StateUpdateHandler onState) = 0;

  /// Closes the connection in good order. Safe to call again, and before `start`.
  virtual void cancel() = 0;

  /// As `cancel`, but a TCP peer sees a reset.
  virtual void forceCancel() = 0;

  /// TCP: ends when the kernel has taken all of `content`.
  virtual Task<Result<>> send(StreamChunk content) = 0;

  /// TCP: tells the peer that nothing more will be sent. Receiving goes on.
  virtual void finishSending() = 0;

  /// TCP: what has arrived, from 1 to `maximumLength` bytes, or the stream's end.
  virtual Task<Result<Received>> receive(std::size_t maximumLength) = 0;

  /// UDP: sends datagrams from the front of `messages` and says how many, at least one. An error is that of
  /// the first, which is lost.
  virtual Task<Result<std::size_t>> sendMessages(std::span<const Data> messages) = 0;

  /// UDP: the datagrams that have arrived, at least one. An ICMP error for an earlier datagram is no failure.
  virtual Task<Result<std::vector<Data>>> receiveMessages() = 0;
};

/// Makes a connection that is not yet started.
struct NWConnectionFactoryKey {
  using Value = std::function<std::unique_ptr<NWConnection>(const NWEndpoint&, const NWParameters&)>;
  static Value liveValue();
};

}  // namespace tavoro::platform
