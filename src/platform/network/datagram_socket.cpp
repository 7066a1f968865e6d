#include "platform/network/datagram_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/network/datagram_batch.h"
#include "platform/network/receive_batch.h"

namespace tavoro::platform {

int DatagramSocket::sendBatch(std::span<const Data> messages) {
  std::array<iovec, datagramBatchSize> pieces;
  messages = messages.first(std::min(messages.size(), datagramBatchSize));
  std::ranges::transform(messages, pieces.begin(), pieceOf);
  return sendDatagramBatch(socket_.get(), std::span(pieces).first(messages.size()), nullptr, canSegment_);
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
