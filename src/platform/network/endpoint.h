#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tavoro::platform {

struct IPv4Address {
  std::array<std::uint8_t, 4> bytes{};  ///< In network order.

  auto operator<=>(const IPv4Address&) const = default;
};

struct IPv6Address {
  std::array<std::uint8_t, 16> bytes{};  ///< In network order.

  auto operator<=>(const IPv6Address&) const = default;
};

/// An address and a port. Flows are met as packets here, so an endpoint never holds a name.
struct NWEndpoint {
  using Host = std::variant<IPv4Address, IPv6Address>;

  /// From an address in its usual text form.
  static std::optional<NWEndpoint> parse(const std::string& address, std::uint16_t port);

  bool isIPv6() const { return std::holds_alternative<IPv6Address>(host); }

  /// "192.0.2.1:53" or "[2001:db8::1]:53".
  std::string description() const;

  auto operator<=>(const NWEndpoint&) const = default;

  Host host;
  std::uint16_t port = 0;
};

}  // namespace tavoro::platform

template <>
struct std::hash<tavoro::platform::NWEndpoint> {
  std::size_t operator()(const tavoro::platform::NWEndpoint& endpoint) const noexcept;
};
