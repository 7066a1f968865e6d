#pragma once

#include <span>

#include <sys/uio.h>

#include "platform/network/socket_address.h"
#include "platform/system/data.h"

namespace tavoro::platform {

/// The most datagrams that one call sends.
inline constexpr std::size_t datagramBatchSize = 64;

/// The piece of a batch that holds `datagram`.
inline iovec pieceOf(const Data& datagram) {
  return {const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
}

/// Sends the datagrams that `pieces` hold, one each, at one call: those of one size at the front as a single
/// buffer, which passes the network stack once and is split last, or else up to `datagramBatchSize` apart. To
/// `destination`, or to the socket's peer where there is none. Returns how many went out, or -1 with errno
/// set. `canSegment` is cleared, and never set, once the path has refused a buffer to be split.
int sendDatagramBatch(int socket, std::span<const iovec> pieces, const SocketAddress* destination,
                      bool& canSegment);

}  // namespace tavoro::platform
