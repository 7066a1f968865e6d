#pragma once

#include <cstddef>
#include <optional>

#include <sys/types.h>

#include "platform/network/pipe.h"
#include "platform/system/data.h"

namespace tavoro::platform {

/// Bytes of a TCP stream on their way from one socket to another: in memory, or still in the kernel.
class StreamChunk {
 public:
  StreamChunk() = default;
  /// `isLast` says that the stream's end follows at once, so that it can travel in the same packet.
  explicit StreamChunk(Data bytes, bool isLast = false);
  StreamChunk(Pipe pipe, std::size_t size);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  /// Takes the bytes out, into memory.
  Data take() &&;

  /// Moves bytes from the front into a non-blocking socket. Returns as `send` does.
  ssize_t sendTo(int socket);

 private:
  Data bytes_;
  std::optional<Pipe> pipe_;
  std::size_t size_ = 0;
  bool isLast_ = false;
};

}  // namespace tavoro::platform
