#include "platform/interception/answer_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <netinet/ip.h>
#include <netinet/ip6.h>
#include <netinet/udp.h>

#include "platform/network/datagram_batch.h"
#include "platform/network/marks.h"
#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

constexpr std::uint8_t hopLimit = 64;
/// A bound socket receives nothing: what comes for its address is handed to a worker, or to nobody.
constexpr int receiveBufferSize = 1;
/// Opening, binding and closing a socket for the sender costs about what four raw packets do, so a shorter
/// run goes as raw packets.
constexpr std::size_t shortestBoundRun = 5;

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
Result<> writePacket(const FileDescriptor& socket, SocketAddress to, IPHeader ip, udphdr udp,
                     const Data& payload) {
  std::array<iovec, 3> pieces{
      {{&ip, sizeof ip}, {&udp, sizeof udp}, {const_cast<std::uint8_t*>(payload.data()), payload.size()}}};
  const msghdr message{
      .msg_name = &to.generic, .msg_namelen = to.size, .msg_iov = pieces.data(), .msg_iovlen = pieces.size()};
  if (::sendmsg(socket.get(), &message, 0) < 0) return failure(Error::posix(errno));
  return {};
}

/// A socket with the sender's address and port, which only our mark routes to loopback; none while a local
/// socket holds that port. Closed at once, so that it keeps no local server from binding the port.
std::optional<FileDescriptor> openSenderSocket(const NWEndpoint& sender) {
  const bool isIPv6 = sender.isIPv6();
  FileDescriptor socket(::socket(isIPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const SocketAddress address(sender);
  const int level = isIPv6 ? SOL_IPV6 : SOL_IP;
  const int hops = hopLimit;
  const bool isReady =
      socket && setSocketOption(socket.get(), level, isIPv6 ? IPV6_TRANSPARENT : IP_TRANSPARENT, 1) == 0 &&
      // Other workers may answer for the same sender at once.
      setSocketOption(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1) == 0 &&
      setSocketOption(socket.get(), SOL_SOCKET, SO_MARK, Mark::answer) == 0 &&
      setSocketOption(socket.get(), SOL_SOCKET, SO_RCVBUF, receiveBufferSize) == 0 &&
      setSocketOption(socket.get(), level, isIPv6 ? IPV6_UNICAST_HOPS : IP_TTL, hops) == 0 &&
      (!isIPv6 || setSocketOption(socket.get(), SOL_IPV6, IPV6_V6ONLY, 1) == 0) &&
      ::bind(socket.get(), &address.generic, address.size) == 0;
  if (!isReady) return std::nullopt;
  return socket;
}

}  // namespace

AnswerSocket::AnswerSocket() : ipv4_(openRawSocket(AF_INET)) {
  checkSystemCall(ipv4_.get(), "Opening a raw socket");
  ipv6_ = openRawSocket(AF_INET6);  // A kernel without IPv6 has no such flows to answer.
}

Result<> AnswerSocket::send(std::span<const Datagram> answers, const NWEndpoint& application) const {
  if (answers.empty()) return {};
  const NWEndpoint& sender = answers.front().endpoint;
  std::optional<FileDescriptor> bound =
      answers.size() >= shortestBoundRun ? openSenderSocket(sender) : std::nullopt;
  Result<> outcome;
  if (!bound) {
    for (const Datagram& answer : answers) {
      if (Result<> sent = sendPacket(sender, application, answer.data); !sent) outcome = sent;
    }
    return outcome;
  }
  const SocketAddress to(application);
  bool canSegment = true;
  std::array<iovec, datagramBatchSize> pieces;
  while (!answers.empty()) {
    const std::size_t count = std::min(answers.size(), datagramBatchSize);
    std::ranges::transform(answers.first(count), pieces.begin(),
                           [](const Datagram& answer) { return pieceOf(answer.data); });
    const int sent = sendDatagramBatch(bound->get(), std::span(pieces).first(count), &to, canSegment);
    // What fails is lost, as it would be on the network.
    if (sent < 0) outcome = failure(Error::posix(errno));
    answers = answers.subspan(static_cast<std::size_t>(std::max(sent, 1)));
  }
  return outcome;
}

Result<> AnswerSocket::sendPacket(const NWEndpoint& sender, const NWEndpoint& application,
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
    return writePacket(ipv4_, to, ip, udp, payload);
  }
  ip6_hdr ip{.ip6_src = from.v6.sin6_addr, .ip6_dst = to.v6.sin6_addr};
  ip.ip6_vfc = 6 << 4;
  ip.ip6_plen = udp.len;
  ip.ip6_nxt = IPPROTO_UDP;
  ip.ip6_hlim = hopLimit;
  udp.check = checksumOf(ip, udp, payload);
  return writePacket(ipv6_, to, ip, udp, payload);
}

}  // namespace tavoro::platform
