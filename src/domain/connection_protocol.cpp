#include "domain/connection_protocol.h"

#include "domain/hasher.h"
#include "platform/coding/coding.h"

namespace tavoro::domain {

std::optional<VpnProtocol> ConnectionProtocol::vpnProtocol() const {
  if (const auto* fixed = std::get_if<VpnProtocol>(this)) return *fixed;
  return std::nullopt;
}

bool ConnectionProtocol::requiresSystemExtension() const {
  const auto fixed = vpnProtocol();
  return !fixed || fixed->requiresSystemExtension();
}

ConnectionProtocol ConnectionProtocol::decode(const platform::Decoder& decoder) {
  if (const auto fixed = decoder.container().decodeIfPresent<VpnProtocol>("vpnProtocol")) return *fixed;
  return SmartProtocol{};
}

void ConnectionProtocol::encode(const platform::Encoder& encoder) const {
  if (const auto fixed = vpnProtocol()) {
    encoder.container().encode("vpnProtocol", *fixed);
  } else {
    encoder.container().encode("smartProtocol", true);
  }
}

std::size_t ConnectionProtocol::hashValue() const {
  return Hasher::hash(*this);
}

}  // namespace tavoro::domain
