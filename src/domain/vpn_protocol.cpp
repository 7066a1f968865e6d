/*
 * Converts a VPN protocol to and from its stored form and gives its API name. All of it rests on
 * the order of the variant's alternatives: the index is the stored number and also picks the name.
 * The transport is stored beside it as text.
 */
#include "domain/vpn_protocol.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <fmt/core.h>

#include "domain/hasher.h"
#include "platform/coding/coding.h"

namespace tavoro::domain {
namespace {

constexpr std::string_view protocolKey = "rawValue";
constexpr std::string_view transportKey = "transportProtocol";

std::optional<std::string_view> transportText(const VpnProtocol& protocol) {
  if (const auto* openVpn = std::get_if<OpenVpn>(&protocol)) return rawValue(openVpn->transport);
  if (const auto* wireGuard = std::get_if<WireGuard>(&protocol)) return rawValue(wireGuard->transport);
  return std::nullopt;
}

}  // namespace

std::string VpnProtocol::apiDescription() const {
  constexpr const char* names[] = {"IKEv2", "OpenVPN", "WireGuard"};
  const std::string transport(transportText(*this).value_or(""));
  // The transport is appended in capitals: WireGuard over tls gives "WireGuardTLS", and Ike, which
  // has no transport, stays "IKEv2". The classic locale keeps the result independent of the
  // process's locale.
  return names[index()] + boost::to_upper_copy(transport, std::locale::classic());
}

VpnProtocol VpnProtocol::decode(const platform::Decoder& decoder) {
  const auto container = decoder.container();
  // These numbers must follow the order of the variant, because encode writes index().
  switch (const auto number = container.decode<std::int64_t>(protocolKey)) {
    case 0:
      return Ike{};
    case 1:
      return OpenVpn{container.decode<OpenVpnTransport>(transportKey)};
    case 2:
      // Only WireGuard tolerates a bad transport. For OpenVPN the same error reaches the caller.
      try {
        return WireGuard{container.decode<WireGuardTransport>(transportKey)};
      } catch (const Error&) {
        return WireGuard{WireGuardTransport::udp};
      }
    default:
      throw Error(CodingError{number});
  }
}

void VpnProtocol::encode(const platform::Encoder& encoder) const {
  const auto container = encoder.container();
  container.encode(protocolKey, index());
  container.encode(transportKey, transportText(*this));
}

std::size_t VpnProtocol::hashValue() const {
  return Hasher::hash(*this);
}

Error toError(const VpnProtocol::CodingError& error) {
  return {"VpnProtocol.CodingError", 0,
          fmt::format("No VPN protocol has the number {}.", error.unknownValue)};
}

}  // namespace tavoro::domain
