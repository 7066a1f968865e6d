#pragma once

#include <array>
#include <span>
#include <string>

#include "domain/vpn_protocol.h"
#include "foundation/option_set.h"

namespace tavoro::domain {

/// The protocols that a server offers. Bits without a name are kept.
struct ProtocolSupport : foundation::OptionSet<ProtocolSupport> {
  static const ProtocolSupport zero, ikev2, wireGuardUDP, wireGuardTCP, wireGuardTLS, openVPNUDP, openVPNTCP,
      all;
  /// In bit order, which is not the order of `VpnProtocol::allCases`.
  static const std::array<ProtocolSupport, 6> allCases;

  static ProtocolSupport fromVpnProtocols(std::span<const VpnProtocol> protocols);

  /// The API names in bit order: "IKEv2, OpenVPNTCP".
  std::string description() const;
};

inline constexpr ProtocolSupport ProtocolSupport::zero{};
inline constexpr ProtocolSupport ProtocolSupport::ikev2 = fromBitPosition(0);
inline constexpr ProtocolSupport ProtocolSupport::wireGuardUDP = fromBitPosition(1);
inline constexpr ProtocolSupport ProtocolSupport::wireGuardTCP = fromBitPosition(2);
inline constexpr ProtocolSupport ProtocolSupport::wireGuardTLS = fromBitPosition(3);
inline constexpr ProtocolSupport ProtocolSupport::openVPNUDP = fromBitPosition(4);
inline constexpr ProtocolSupport ProtocolSupport::openVPNTCP = fromBitPosition(5);
inline constexpr ProtocolSupport ProtocolSupport::all =
    ikev2 + wireGuardUDP + wireGuardTCP + wireGuardTLS + openVPNUDP + openVPNTCP;
inline constexpr std::array<ProtocolSupport, 6> ProtocolSupport::allCases = {
    ikev2, wireGuardUDP, wireGuardTCP, wireGuardTLS, openVPNUDP, openVPNTCP};

/// The one option that stands for `protocol`.
ProtocolSupport protocolSupport(const VpnProtocol& protocol);

}  // namespace tavoro::domain
