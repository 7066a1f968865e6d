/*
 * Translates between protocols and their option bits by way of one table. Collecting a server's
 * protocols looks up the bit of each and merges them; the description walks the same table and
 * prints the API name of each bit that is set.
 */
#include "domain/protocol_support.h"

#include <algorithm>

#include <fmt/format.h>

namespace tavoro::domain {
namespace {

struct Option {
  ProtocolSupport support;
  VpnProtocol protocol;
};

// The rows stand in bit order, which sets the order of names in `description`. A protocol without
// a row would get no bit and no name.
constexpr Option options[] = {
    {ProtocolSupport::ikev2, Ike{}},
    {ProtocolSupport::wireGuardUDP, WireGuard{WireGuardTransport::udp}},
    {ProtocolSupport::wireGuardTCP, WireGuard{WireGuardTransport::tcp}},
    {ProtocolSupport::wireGuardTLS, WireGuard{WireGuardTransport::tls}},
    {ProtocolSupport::openVPNUDP, OpenVpn{OpenVpnTransport::udp}},
    {ProtocolSupport::openVPNTCP, OpenVpn{OpenVpnTransport::tcp}},
};

}  // namespace

ProtocolSupport ProtocolSupport::fromVpnProtocols(std::span<const VpnProtocol> protocols) {
  ProtocolSupport support;
  // A repeated protocol sets its bit again without effect, and an unlisted one inserts `zero`.
  // IKEv2 with OpenVPN over TCP sets bits 0 and 5.
  for (const VpnProtocol& protocol : protocols) support.insert(protocolSupport(protocol));
  return support;
}

std::string ProtocolSupport::description() const {
  std::vector<std::string> names;
  for (const auto& [support, protocol] : options) {
    if (contains(support)) names.push_back(protocol.apiDescription());
  }
  return fmt::to_string(fmt::join(names, ", "));
}

ProtocolSupport protocolSupport(const VpnProtocol& protocol) {
  const auto* option = std::ranges::find(options, protocol, &Option::protocol);
  // When no row matches, `find` returns the end of the table, which must not be dereferenced.
  return option == std::end(options) ? ProtocolSupport::zero : option->support;
}

}  // namespace tavoro::domain
