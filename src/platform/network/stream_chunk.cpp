#include "platform/network/stream_chunk.h"

#include <utility>

namespace tavoro::platform {

StreamChunk::StreamChunk(Data bytes) : bytes_(std::move(bytes)) {}

Data StreamChunk::take() && {
  return std::move(bytes_);
}

}  // namespace tavoro::platform
