#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/interception/packet.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// A worker's socket for the datagrams of claimed sockets that the firewall routes to loopback past the
/// queue, to destinations that the worker already relays, and that the socket hooks hand to it there. They
/// keep the addresses with which they were sent. Used from one thread.
class DivertedDatagrams {
 public:
  /// Throws.
  explicit DivertedDatagrams(int family);
  DivertedDatagrams(DivertedDatagrams&&) noexcept;
  ~DivertedDatagrams();

  int descriptor() const { return socket_.get(); }
  std::uint16_t port() const { return address_.port; }

  /// False once it is closed.
  Task<bool> readable() { return socket_.readable(); }

  /// A batch of what is waiting, oldest first. The payloads last until the next call.
  std::span<const Packet> read();

  /// Whether the last `read` left nothing behind.
  bool wasEmptied() const { return wasEmptied_; }

  void close() { socket_.close(); }

 private:
  struct Buffers;

  WatchedDescriptor socket_;
  /// Made at the first read. Each socket has its own, so that the batches of several can be held at once.
  std::unique_ptr<Buffers> buffers_;
  NWEndpoint address_;
  bool wasEmptied_ = true;
};

}  // namespace tavoro::platform
