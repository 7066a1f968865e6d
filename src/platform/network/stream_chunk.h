#pragma once

#include <cstddef>

#include "platform/system/data.h"

namespace tavoro::platform {

/// Bytes of a TCP stream on their way from one socket to another.
class StreamChunk {
 public:
  StreamChunk() = default;
  explicit StreamChunk(Data bytes);
  StreamChunk(StreamChunk&&) = default;
  StreamChunk& operator=(StreamChunk&&) = default;

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return size() == 0; }

  /// Takes the bytes out, into memory.
  Data take() &&;

 private:
  Data bytes_;
};

}  // namespace tavoro::platform
