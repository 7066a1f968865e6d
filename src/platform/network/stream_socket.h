#pragma once

#include "platform/network/stream_chunk.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// A TCP socket, used from one queue with one read and one write pending at most. It holds no buffer while it
/// waits. Unless it is closed in good order its peer sees a reset, also when the process is killed, so that a
/// stream that was cut off never looks whole. The process must ignore SIGPIPE.
class StreamSocket {
 public:
  /// Sets the options of a new socket, or of a listener for those that it will accept.
  static void configure(int socket);

  StreamSocket() = default;
  explicit StreamSocket(WatchedDescriptor socket) : socket_(std::move(socket)) {}

  bool isOpen() const { return socket_.isOpen(); }

  /// Waits for the end of a `connect` that is in progress.
  Task<Result<>> connected();

  /// What has arrived; empty at the stream's end.
  Task<Result<StreamChunk>> read(std::size_t maximumLength);
  Task<Result<>> write(StreamChunk chunk);

  void finishWriting();

  /// These fail the pending calls with ECANCELED. After `close` the kernel still delivers what was written.
  void close();
  void reset() { socket_.close(); }

 private:
  // These give an empty chunk when they have nothing.
  StreamChunk splice(std::size_t maximumLength);
  StreamChunk copy(std::size_t maximumLength);

  WatchedDescriptor socket_;
  bool isBulk_ = false;  ///< The last read was large, so the next is worth a pipe.
  /// How the stream has ended: 0, or an `errno` value.
  std::optional<int> ending_;
};

}  // namespace tavoro::platform
