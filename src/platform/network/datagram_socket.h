#pragma once

#include <span>
#include <vector>

#include "platform/network/watched_descriptor.h"
#include "platform/system/data.h"

namespace tavoro::platform {

/// A connected UDP socket that sends and receives in batches, and holds no buffer while it waits. Used from
/// one queue.
class DatagramSocket {
 public:
  DatagramSocket() = default;
  explicit DatagramSocket(WatchedDescriptor socket) : socket_(std::move(socket)) {}

  bool isOpen() const { return socket_.isOpen(); }
  int descriptor() const { return socket_.get(); }

  /// How many of `messages` went out, at least one, or the error of the first.
  Task<Result<std::size_t>> send(std::span<const Data> messages);

  /// At least one datagram. What ICMP reports of earlier datagrams is passed over.
  Task<Result<std::vector<Data>>> receive();

  /// Fails the pending calls with ECANCELED.
  void close() { socket_.close(); }

 private:
  int sendBatch(std::span<const Data> messages);

  WatchedDescriptor socket_;
  bool canSegment_ = true;
};

}  // namespace tavoro::platform
