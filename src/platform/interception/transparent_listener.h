#pragma once

#include <optional>

#include "platform/interception/packet.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// Accepts, on loopback, the connections that the firewall diverts there. Several may share a port, one for
/// each worker. Used from one queue.
class TransparentListener {
 public:
  struct Connection {
    FlowTuple tuple;
    /// An error when descriptors had run out; the connection has then been reset.
    Result<WatchedDescriptor> socket;
  };

  /// Listens on `port`, or on a free one. Throws.
  TransparentListener(int family, std::uint16_t port);

  /// Lets `program` choose the listener of each connection among those that share the port. Throws.
  void handOutBy(int program);

  std::uint16_t port() const { return port_; }

  /// False once it is closed.
  Task<bool> readable();

  /// Nothing when none is waiting.
  std::optional<Connection> accept();

  void close() { socket_.close(); }

 private:
  WatchedDescriptor socket_;
  std::uint16_t port_ = 0;
  /// Given up for a moment to take a connection that there is no descriptor for, which would wait for ever.
  FileDescriptor spare_;
  bool isStarved_ = false;
};

}  // namespace tavoro::platform
