#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavoro::platform {

inline constexpr std::size_t receiveBatchSize = 64;

/// The messages waiting on a socket, `receiveBatchSize` at most, read with one call that does not block; none
/// after an error. They lie in a buffer of the calling thread's, and last until its next call.
std::span<const std::span<const std::uint8_t>> receiveBatch(int socket);

}  // namespace tavoro::platform
