#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/network/endpoint.h"

namespace tavoro::platform {

/// The two ends of an outbound flow.
struct FlowTuple {
  NWEndpoint source;
  NWEndpoint destination;

  auto operator<=>(const FlowTuple&) const = default;

  struct Hash {
    std::size_t operator()(const FlowTuple& tuple) const noexcept {
      return std::hash<NWEndpoint>()(tuple.source) * 31 + std::hash<NWEndpoint>()(tuple.destination);
    }
  };
};

struct Packet {
  FlowTuple tuple;
  std::uint32_t sequenceNumber = 0;       ///< TCP
  std::span<const std::uint8_t> payload;  ///< UDP; lies in the bytes that were parsed
};

/// Reads an IPv4 or IPv6 packet. Nothing unless it is TCP with its header whole, or a whole UDP datagram.
std::optional<Packet> parsePacket(std::span<const std::uint8_t> bytes);

}  // namespace tavoro::platform
