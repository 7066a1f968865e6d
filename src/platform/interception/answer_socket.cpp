#include "platform/interception/answer_socket.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <netinet/ip.h>
#include <netinet/ip6.h>
#include <netinet/udp.h>

#include "platform/network/marks.h"
#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

constexpr std::uint8_t hopLimit = 64;

FileDescriptor openRawSocket(int family) {
  FileDescriptor socket(::socket(family, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_RAW));
  if (socket) setSocketOption(socket.get(), SOL_SOCKET, SO_MARK, Mark::answer);
  return socket;
}

/// The sum of 16-bit words that the Internet checksum folds, taken two words at a time.
std::uint64_t sumOf(const void* start, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(start);
  std::uint64_t sum = 0;
  for (; size >= 4; bytes += 4, size -= 4) {
    std::uint32_t words = 0;
    std::memcpy(&words, bytes, 4);
    sum += words;
  }
  std::uint32_t rest = 0;
  if (size > 0) std::memcpy(&rest, bytes, size);
  return sum + rest;
}

std::uint16_t checksumOf(const ip6_hdr& ip, const udphdr& udp, const Data& payload) {
  std::uint64_t sum = sumOf(&ip.ip6_src, sizeof ip.ip6_src) + sumOf(&ip.ip6_dst, sizeof ip.ip6_dst) +
                      udp.len + htons(IPPROTO_UDP) + sumOf(&udp, sizeof udp) +
                      sumOf(payload.data(), payload.size());
  while (sum > 0xffff) sum = (sum & 0xffff) + (sum >> 16);
  return sum == 0xffff ? 0xffff : ~sum;
}

template <class IPHeader>
Result<> sendPacket(const FileDescriptor& socket, SocketAddress to, IPHeader ip, udphdr udp,
                    const Data& payload) {
  std::array<iovec, 3> pieces{
      {{&ip, sizeof ip}, {&udp, sizeof udp}, {const_cast<std::uint8_t*>(payload.data()), payload.size()}}};
  const msghdr message{
      .msg_name = &to.generic, .msg_namelen = to.size, .msg_iov = pieces.data(), .msg_iovlen = pieces.size()};
  if (::sendmsg(socket.get(), &message, 0) < 0) return failure(Error::posix(errno));
  return {};
}

}  // namespace

AnswerSocket::AnswerSocket() : ipv4_(openRawSocket(AF_INET)) {
  checkSystemCall(ipv4_.get(), "Opening a raw socket");
  ipv6_ = openRawSocket(AF_INET6);  // A kernel without IPv6 has no such flows to answer.
}

Result<> AnswerSocket::send(const NWEndpoint& sender, const NWEndpoint& application,
                            const Data& payload) const {
  const SocketAddress from(sender);
  const SocketAddress to({application.host, 0});
  udphdr udp{};
  udp.source = htons(sender.port);
  udp.dest = htons(application.port);
  udp.len = htons(sizeof udp + payload.size());
  if (!sender.isIPv6()) {
    // The kernel fills in the length and the header's checksum; IPv4 needs none over the datagram.
    const iphdr ip{.ihl = 5,
                   .version = 4,
                   .ttl = hopLimit,
                   .protocol = IPPROTO_UDP,
                   .saddr = from.v4.sin_addr.s_addr,
                   .daddr = to.v4.sin_addr.s_addr};
    return sendPacket(ipv4_, to, ip, udp, payload);
  }
  ip6_hdr ip{.ip6_src = from.v6.sin6_addr, .ip6_dst = to.v6.sin6_addr};
  ip.ip6_vfc = 6 << 4;
  ip.ip6_plen = udp.len;
  ip.ip6_nxt = IPPROTO_UDP;
  ip.ip6_hlim = hopLimit;
  udp.check = checksumOf(ip, udp, payload);
  return sendPacket(ipv6_, to, ip, udp, payload);
}

}  // namespace tavoro::platform
