/*
 * Reads the addresses and ports from a raw IP packet, with TCP's sequence number or UDP's payload.
 * `parsePacket` chooses by IP version, that version's parser steps over its header, and
 * `parseTransport` reads what follows. Each checks the length before it reads further, and gives
 * nothing for what it can't use.
 */
#include "platform/interception/packet.h"

#include <algorithm>

#include <netinet/in.h>

namespace tavoro::platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t ipv4HeaderSize = 20;
constexpr std::size_t ipv6HeaderSize = 40;
constexpr std::size_t tcpHeaderSize = 20;
constexpr std::size_t udpHeaderSize = 8;

std::uint16_t wordAt(Bytes bytes, std::size_t at) {
  // Network byte order: 0x01 0xbb gives 443.
  return bytes[at] << 8 | bytes[at + 1];
}

template <class Address>
Address addressAt(Bytes bytes, std::size_t at) {
  Address address;
  std::ranges::copy(bytes.subspan(at, address.bytes.size()), address.bytes.begin());
  return address;
}

std::optional<Packet> parseTransport(int protocol, NWEndpoint::Host source, NWEndpoint::Host destination,
                                     Bytes bytes) {
  if (bytes.size() < udpHeaderSize) return std::nullopt;
  Packet packet{.tuple = {{source, wordAt(bytes, 0)}, {destination, wordAt(bytes, 2)}}};
  // A TCP header cut short falls through, and is refused below as not being UDP.
  if (protocol == IPPROTO_TCP && bytes.size() >= tcpHeaderSize) {
    packet.sequenceNumber = std::uint32_t{wordAt(bytes, 4)} << 16 | wordAt(bytes, 6);
    return packet;
  }
  // Counts the header too: a length of 12 means 4 bytes of payload. Bytes beyond it are left out.
  const std::size_t length = wordAt(bytes, 4);
  if (protocol != IPPROTO_UDP || length < udpHeaderSize || length > bytes.size()) return std::nullopt;
  packet.payload = bytes.subspan(udpHeaderSize, length - udpHeaderSize);
  return packet;
}

std::optional<Packet> parseIPv4(Bytes bytes) {
  // The low four bits count 4-byte words: 5 gives 20 bytes, and 15 the most, 60.
  const std::size_t headerSize = (bytes[0] & 0x0f) * std::size_t{4};
  if (headerSize < ipv4HeaderSize || headerSize > bytes.size()) return std::nullopt;
  constexpr std::uint16_t fragmentBits = 0x3fff;
  // Covers the offset and the "more fragments" bit, so even a first fragment is refused. "Don't
  // fragment", 0x4000, is let by.
  if ((wordAt(bytes, 6) & fragmentBits) != 0) return std::nullopt;
  return parseTransport(bytes[9], addressAt<IPv4Address>(bytes, 12), addressAt<IPv4Address>(bytes, 16),
                        bytes.subspan(headerSize));
}

std::optional<Packet> parseIPv6(Bytes bytes) {
  if (bytes.size() < ipv6HeaderSize) return std::nullopt;
  int next = bytes[6];
  Bytes rest = bytes.subspan(ipv6HeaderSize);
  // A fragment header is not stepped over, so `parseTransport` refuses IPv6 fragments.
  while (next == IPPROTO_HOPOPTS || next == IPPROTO_ROUTING || next == IPPROTO_DSTOPTS) {
    if (rest.size() < 2) return std::nullopt;
    // Counts 8-byte units after the first: 0 means 8 bytes, 2 means 24.
    const std::size_t size = (rest[1] + std::size_t{1}) * 8;
    if (size > rest.size()) return std::nullopt;
    next = rest[0];
    rest = rest.subspan(size);
  }
  return parseTransport(next, addressAt<IPv6Address>(bytes, 8), addressAt<IPv6Address>(bytes, 24), rest);
}

}  // namespace

std::optional<Packet> parsePacket(Bytes bytes) {
  const int version = bytes.empty() ? 0 : bytes[0] >> 4;
  if (version == 4) return parseIPv4(bytes);
  return version == 6 ? parseIPv6(bytes) : std::nullopt;
}

}  // namespace tavoro::platform
