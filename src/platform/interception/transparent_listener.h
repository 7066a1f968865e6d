#pragma once

#include <optional>

#include "platform/interception/packet.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// Accepts the connections that the firewall routes to loopback and the socket hooks hand to it. Each
/// accepted socket has the address to which its application connected. Used from one queue.
class TransparentListener {
 public:
  struct Connection {
    FlowTuple tuple;
    /// An error when descriptors had run out; the connection has then been reset.
    Result<WatchedDescriptor> socket;
  };

  /// Listens on a free port of loopback. Throws.
  explicit TransparentListener(int family);

  int descriptor() const { return socket_.get(); }

  /// False once it is closed.
  Task<bool> readable();

  /// Nothing when none is waiting.
  std::optional<Connection> accept();

  void close() { socket_.close(); }

 private:
  WatchedDescriptor socket_;
  /// Given up for a moment to take a connection that there is no descriptor for, which would wait for ever.
  FileDescriptor spare_;
  bool isStarved_ = false;
};

}  // namespace tavoro::platform
