#include "platform/network/datagram_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

#include "platform/network/receive_batch.h"

namespace tavoro::platform {
namespace {

constexpr std::size_t batchSize = 64;
constexpr std::size_t largestPayload = 65507;

iovec pieceOf(const Data& message) {
  return {const_cast<std::uint8_t*>(message.data()), message.size()};
}

/// How many datagrams at the front have one size and together fit one buffer.
std::size_t equalRun(std::span<const Data> messages) {
  const std::size_t size = messages.front().size();
  if (size == 0) return 1;
  const auto other =
      std::ranges::find_if(messages, [&](const Data& message) { return message.size() != size; });
  return std::min<std::size_t>(other - messages.begin(), largestPayload / size);
}

/// Sends datagrams of one size as a single buffer, which passes the network stack once and is split last.
int sendSegmented(int socket, std::span<const Data> messages) {
  std::array<iovec, batchSize> pieces;
  std::ranges::transform(messages, pieces.begin(), pieceOf);
  const auto segmentSize = static_cast<std::uint16_t>(messages.front().size());
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof segmentSize)> control{};
  const msghdr header{.msg_iov = pieces.data(),
                      .msg_iovlen = messages.size(),
                      .msg_control = control.data(),
                      .msg_controllen = control.size()};
  cmsghdr* option = CMSG_FIRSTHDR(&header);
  *option = {.cmsg_len = CMSG_LEN(sizeof segmentSize), .cmsg_level = SOL_UDP, .cmsg_type = UDP_SEGMENT};
  std::memcpy(CMSG_DATA(option), &segmentSize, sizeof segmentSize);
  return ::sendmsg(socket, &header, 0) < 0 ? -1 : static_cast<int>(messages.size());
}

int sendSeparately(int socket, std::span<const Data> messages) {
  std::array<iovec, batchSize> pieces;
  std::array<mmsghdr, batchSize> headers;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    pieces[i] = pieceOf(messages[i]);
    headers[i] = {.msg_hdr = {.msg_iov = &pieces[i], .msg_iovlen = 1}};
  }
  return ::sendmmsg(socket, headers.data(), messages.size(), 0);
}

}  // namespace

int DatagramSocket::sendBatch(std::span<const Data> messages) {
  messages = messages.first(std::min(messages.size(), batchSize));
  if (const std::size_t run = equalRun(messages); canSegment_ && run > 1) {
    const int sent = sendSegmented(socket_.get(), messages.first(run));
    // The interface can't split buffers, or these datagrams need fragments.
    canSegment_ = sent >= 0 || (errno != EIO && errno != EINVAL && errno != EMSGSIZE);
    if (canSegment_) return sent;
  }
  return sendSeparately(socket_.get(), messages);
}

Task<Result<std::size_t>> DatagramSocket::send(std::span<const Data> messages) {
  bool isReady = socket_.isOpen();
  while (isReady) {
    int sent = sendBatch(messages);
    // The first failure may only be ICMP's report of an earlier datagram, which the call has now cleared.
    if (sent < 0 && errno != EAGAIN) sent = sendBatch(messages);
    if (sent > 0) co_return sent;
    if (errno != EAGAIN) co_return failure(Error::posix(errno));
    isReady = co_await socket_.writable();
  }
  co_return failure(Error::posix(ECANCELED));
}

Task<Result<std::vector<Data>>> DatagramSocket::receive() {
  for (;;) {
    const bool isReady = co_await socket_.readable();
    if (!isReady) co_return failure(Error::posix(ECANCELED));
    std::vector<Data> messages;
    for (const auto& bytes : receiveBatch(socket_.get())) messages.emplace_back(bytes.begin(), bytes.end());
    if (!messages.empty()) co_return messages;
  }
}

}  // namespace tavoro::platform
