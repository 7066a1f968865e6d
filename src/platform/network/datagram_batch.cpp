#include "platform/network/datagram_batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <netinet/udp.h>

namespace tavoro::platform {
namespace {

constexpr std::size_t largestPayload = 65507;

/// How many datagrams at the front have one size and together fit one buffer.
std::size_t equalRun(std::span<const iovec> pieces) {
  const std::size_t size = pieces.front().iov_len;
  if (size == 0) return 1;
  const auto other = std::ranges::find_if(pieces, [&](const iovec& piece) { return piece.iov_len != size; });
  return std::min<std::size_t>(other - pieces.begin(), largestPayload / size);
}

msghdr headerFor(const SocketAddress* destination) {
  if (destination == nullptr) return {};
  return {.msg_name = const_cast<sockaddr*>(&destination->generic), .msg_namelen = destination->size};
}

int sendSegmented(int socket, std::span<const iovec> pieces, const SocketAddress* destination) {
  const auto segmentSize = static_cast<std::uint16_t>(pieces.front().iov_len);
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof segmentSize)> control{};
  msghdr header = headerFor(destination);
  header.msg_iov = const_cast<iovec*>(pieces.data());
  header.msg_iovlen = pieces.size();
  header.msg_control = control.data();
  header.msg_controllen = control.size();
  cmsghdr* option = CMSG_FIRSTHDR(&header);
  *option = {.cmsg_len = CMSG_LEN(sizeof segmentSize), .cmsg_level = SOL_UDP, .cmsg_type = UDP_SEGMENT};
  std::memcpy(CMSG_DATA(option), &segmentSize, sizeof segmentSize);
  return ::sendmsg(socket, &header, 0) < 0 ? -1 : static_cast<int>(pieces.size());
}

int sendSeparately(int socket, std::span<const iovec> pieces, const SocketAddress* destination) {
  std::array<mmsghdr, datagramBatchSize> headers;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    headers[i] = {.msg_hdr = headerFor(destination)};
    headers[i].msg_hdr.msg_iov = const_cast<iovec*>(&pieces[i]);
    headers[i].msg_hdr.msg_iovlen = 1;
  }
  return ::sendmmsg(socket, headers.data(), pieces.size(), 0);
}

}  // namespace

int sendDatagramBatch(int socket, std::span<const iovec> pieces, const SocketAddress* destination,
                      bool& canSegment) {
  pieces = pieces.first(std::min(pieces.size(), datagramBatchSize));
  if (const std::size_t run = equalRun(pieces); canSegment && run > 1) {
    const int sent = sendSegmented(socket, pieces.first(run), destination);
    // The interface can't split buffers, or these datagrams need fragments.
    canSegment = sent >= 0 || (errno != EIO && errno != EINVAL && errno != EMSGSIZE);
    if (canSegment) return sent;
  }
  return sendSeparately(socket, pieces, destination);
}

}  // namespace tavoro::platform
