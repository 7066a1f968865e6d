#pragma once

#include <array>
#include <string>
#include <variant>

#include "domain/hashable.h"
#include "platform/coding/coding_fwd.h"
#include "platform/coding/raw_value.h"
#include "platform/error/error.h"

namespace tavoro::domain {

enum class OpenVpnTransport { tcp, udp };
enum class WireGuardTransport { udp, tcp, tls };

constexpr auto rawValues(OpenVpnTransport) {
  using enum OpenVpnTransport;
  return platform::rawTexts<OpenVpnTransport>({{tcp, "tcp"}, {udp, "udp"}});
}

constexpr auto rawValues(WireGuardTransport) {
  using enum WireGuardTransport;
  return platform::rawTexts<WireGuardTransport>({{udp, "udp"}, {tcp, "tcp"}, {tls, "tls"}});
}

struct Ike {
  bool operator==(const Ike&) const = default;
};

struct OpenVpn {
  OpenVpnTransport transport;
  bool operator==(const OpenVpn&) const = default;
};

struct WireGuard {
  WireGuardTransport transport;
  bool operator==(const WireGuard&) const = default;
};

/// A fixed protocol with its transport. The position of a case is its "rawValue" in JSON.
struct VpnProtocol : std::variant<Ike, OpenVpn, WireGuard> {
  using variant::variant;

  /// A stored "rawValue" that names no protocol.
  struct CodingError {
    std::int64_t unknownValue;
    bool operator==(const CodingError&) const = default;
  };

  static const std::array<VpnProtocol, 6> allCases;

  /// The name that the API knows it by, such as "WireGuardTLS".
  std::string apiDescription() const;
  bool requiresSystemExtension() const { return !std::holds_alternative<Ike>(*this); }

  /// WireGuard with a transport that cannot be read is taken to use UDP.
  static VpnProtocol decode(const platform::Decoder& decoder);
  void encode(const platform::Encoder& encoder) const;

  bool operator==(const VpnProtocol&) const = default;
  std::size_t hashValue() const;
};

inline constexpr std::array<VpnProtocol, 6> VpnProtocol::allCases = {
    Ike{},
    OpenVpn{OpenVpnTransport::tcp},
    OpenVpn{OpenVpnTransport::udp},
    WireGuard{WireGuardTransport::udp},
    WireGuard{WireGuardTransport::tcp},
    WireGuard{WireGuardTransport::tls},
};

Error toError(const VpnProtocol::CodingError& error);

}  // namespace tavoro::domain
