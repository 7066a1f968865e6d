/*
 * Receives UDP datagrams on a loopback port that the kernel picks, and pairs each with the
 * destination it was first sent to. The constructor binds the socket and notes its address; `read`
 * has the kernel fill fixed slots in one call, takes the destination from each datagram's control
 * data, and returns packets whose payloads point into those slots. Its first call allocates the
 * slots, and each later one overwrites them.
 */
#include "platform/interception/diverted_datagrams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <netinet/in.h>

#include "platform/network/receive_batch.h"
#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

/// The largest datagram. Only the pages that get used become resident.
constexpr std::size_t slotSize = 65536;
/// Some thousands of datagrams, beyond which a fast sender loses them, as it would on the network: loopback
/// does not hold it back.
constexpr int socketBufferSize = 4 * 1024 * 1024;
// Room for the larger, IPv6 address, which is enough for an IPv4 one too.
constexpr std::size_t controlSize = CMSG_SPACE(sizeof(sockaddr_in6));

}  // namespace

struct DivertedDatagrams::Buffers {
  Buffers() {
    // Set just once: the kernel fills what the slots point to and leaves the slots themselves
    // alone.
    for (std::size_t i = 0; i < receiveBatchSize; ++i) slots[i] = {&storage[i * slotSize], slotSize};
  }

  // Left uninitialised, because zeroing it would touch every page and make the whole of it
  // resident.
  std::unique_ptr<std::uint8_t[]> storage =
      std::make_unique_for_overwrite<std::uint8_t[]>(receiveBatchSize * slotSize);
  std::array<iovec, receiveBatchSize> slots;
  std::array<mmsghdr, receiveBatchSize> headers;
  std::array<SocketAddress, receiveBatchSize> sources;
  std::array<std::array<char, controlSize>, receiveBatchSize> controls;
  std::array<Packet, receiveBatchSize> packets;
};

namespace {

/// Where the datagram was sent, as the socket option asked for it.
std::optional<NWEndpoint> originalDestination(msghdr& header) {
  for (cmsghdr* control = CMSG_FIRSTHDR(&header); control != nullptr;
       control = CMSG_NXTHDR(&header, control)) {
    const bool isIPv4 = control->cmsg_level == SOL_IP && control->cmsg_type == IP_ORIGDSTADDR;
    if (!isIPv4 && !(control->cmsg_level == SOL_IPV6 && control->cmsg_type == IPV6_ORIGDSTADDR)) continue;
    SocketAddress destination;
    // `cmsg_len` counts the control header too. Without it, 16 bytes remain for IPv4 and 28 for
    // IPv6.
    std::memcpy(&destination.v6, CMSG_DATA(control),
                std::min<std::size_t>(control->cmsg_len - CMSG_LEN(0), sizeof destination.v6));
    return destination.endpoint();
  }
  return std::nullopt;
}

}  // namespace

DivertedDatagrams::DivertedDatagrams(int family) {
  constexpr std::string_view context = "Opening the socket for diverted datagrams";
  FileDescriptor socket(
      checkSystemCall(::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), context));
  const bool isIPv4 = family == AF_INET;
  // Has the kernel attach the original destination to each datagram; `read` drops those without
  // one.
  checkSystemCall(setSocketOption(socket.get(), isIPv4 ? SOL_IP : SOL_IPV6,
                                  isIPv4 ? IP_RECVORIGDSTADDR : IPV6_RECVORIGDSTADDR, 1),
                  context);
  // Not checked, unlike the calls around it: if the kernel refuses, the socket goes on with the
  // buffer it has.
  setSocketOption(socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, socketBufferSize);
  // Port 0 lets the kernel choose, so the address is read back after the bind.
  SocketAddress address(*NWEndpoint::parse(isIPv4 ? "127.0.0.1" : "::1", 0));
  checkSystemCall(::bind(socket.get(), &address.generic, address.size), context);
  checkSystemCall(::getsockname(socket.get(), &address.generic, &address.size), context);
  address_ = address.endpoint();
  socket_ = WatchedDescriptor(std::move(socket));
}

// Defaulted here, where `Buffers` is complete, as its `unique_ptr` needs.
DivertedDatagrams::DivertedDatagrams(DivertedDatagrams&&) noexcept = default;
DivertedDatagrams::~DivertedDatagrams() = default;

std::span<const Packet> DivertedDatagrams::read() {
  if (!buffers_) buffers_ = std::make_unique<Buffers>();
  Buffers& buffers = *buffers_;
  for (std::size_t i = 0; i < receiveBatchSize; ++i) {
    // Filled in anew for each call, since the kernel overwrites the name and control lengths with
    // what it used.
    buffers.headers[i] = {.msg_hdr = {.msg_name = &buffers.sources[i].v6,
                                      .msg_namelen = sizeof buffers.sources[i].v6,
                                      .msg_iov = &buffers.slots[i],
                                      .msg_iovlen = 1,
                                      .msg_control = buffers.controls[i].data(),
                                      .msg_controllen = controlSize}};
  }
  // A failure, such as nothing waiting, returns -1 and counts as an empty batch.
  const std::size_t count =
      std::max(::recvmmsg(socket_.get(), buffers.headers.data(), receiveBatchSize, MSG_DONTWAIT, nullptr), 0);
  // A full batch may have left more behind, even when it happened to take the last one.
  wasEmptied_ = count < receiveBatchSize;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    msghdr& header = buffers.headers[i].msg_hdr;
    const std::optional<NWEndpoint> destination = originalDestination(header);
    // What was sent to the socket itself, rather than routed to it, is no application's to be relayed.
    if (!destination || *destination == address_ || (header.msg_flags & MSG_TRUNC) != 0) continue;
    // Kept packets move to the front while their payloads stay put: if datagram 0 is skipped,
    // `packets[0]` points into slot 1.
    buffers.packets[kept++] = {.tuple = {buffers.sources[i].endpoint(), *destination},
                               .payload = {&buffers.storage[i * slotSize], buffers.headers[i].msg_len}};
  }
  return {buffers.packets.data(), kept};
}

}  // namespace tavoro::platform
