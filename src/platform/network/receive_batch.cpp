#include "platform/network/receive_batch.h"

#include <algorithm>
#include <array>
#include <memory>

#include <sys/socket.h>

namespace tavoro::platform {
namespace {

/// The largest packet with a netlink message around it. Only the pages that get used become resident.
constexpr std::size_t slotSize = 65536 + 2048 + 64;

struct Buffers {
  Buffers() {
    for (std::size_t i = 0; i < receiveBatchSize; ++i) {
      slots[i] = {&storage[i * slotSize], slotSize};
      headers[i] = {.msg_hdr = {.msg_iov = &slots[i], .msg_iovlen = 1}};
    }
  }

  std::unique_ptr<std::uint8_t[]> storage =
      std::make_unique_for_overwrite<std::uint8_t[]>(receiveBatchSize * slotSize);
  std::array<iovec, receiveBatchSize> slots;
  std::array<mmsghdr, receiveBatchSize> headers;
  std::array<std::span<const std::uint8_t>, receiveBatchSize> messages;
};

}  // namespace

std::span<const std::span<const std::uint8_t>> receiveBatch(int socket) {
  thread_local Buffers buffers;
  const std::size_t count =
      std::max(::recvmmsg(socket, buffers.headers.data(), receiveBatchSize, MSG_DONTWAIT, nullptr), 0);
  for (std::size_t i = 0; i < count; ++i)
    buffers.messages[i] = {&buffers.storage[i * slotSize], buffers.headers[i].msg_len};
  return {buffers.messages.data(), count};
}

}  // namespace tavoro::platform
