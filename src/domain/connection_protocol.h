#pragma once

#include <array>
#include <optional>
#include <tuple>
#include <variant>

#include "domain/vpn_protocol.h"

namespace tavoro::domain {

/// The automatic choice of a protocol.
struct SmartProtocol {
  bool operator==(const SmartProtocol&) const = default;
};

/// The user's choice of protocol.
struct ConnectionProtocol : std::variant<VpnProtocol, SmartProtocol> {
  using variant::variant;

  /// The automatic choice, then every `VpnProtocol`.
  static const std::array<ConnectionProtocol, 7> allCases;

  std::optional<VpnProtocol> vpnProtocol() const;
  bool requiresSystemExtension() const;
  bool shouldBeEnabledByDefault() const { return false; }

  /// Any object that names no fixed protocol is the automatic choice.
  static ConnectionProtocol decode(const platform::Decoder& decoder);
  void encode(const platform::Encoder& encoder) const;

  bool operator==(const ConnectionProtocol&) const = default;
  std::size_t hashValue() const;
};

inline constexpr std::array<ConnectionProtocol, 7> ConnectionProtocol::allCases = std::apply(
    [](auto... fixed) {
      return std::array<ConnectionProtocol, 7>{SmartProtocol{}, fixed...};
    },
    VpnProtocol::allCases);

}  // namespace tavoro::domain
