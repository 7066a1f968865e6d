#include "ferrolite/relay/endpoint_rules.h"

#include <array>

#include <arpa/inet.h>

namespace tavoro::ferrolite {

std::optional<std::string> dottedDecimalString(const platform::IPv4Address& address) {
  std::array<char, INET_ADDRSTRLEN> text{};
  if (::inet_ntop(AF_INET, address.bytes.data(), text.data(), text.size()) == nullptr) return std::nullopt;
  return text.data();
}

std::optional<std::string> ipv4HostString(const platform::NWEndpoint& endpoint) {
  const auto* address = std::get_if<platform::IPv4Address>(&endpoint.host);
  return address != nullptr ? dottedDecimalString(*address) : std::nullopt;
}

bool isListed(const platform::NWEndpoint& endpoint, const StringSet& ips) {
  const std::optional<std::string> host = ipv4HostString(endpoint);
  return host && ips.contains(*host);
}

bool isDNSRequest(const platform::NWEndpoint& endpoint, const StringSet& dnsServers) {
  constexpr std::uint16_t dnsPort = 53;
  return endpoint.port == dnsPort || isListed(endpoint, dnsServers);
}

}  // namespace tavoro::ferrolite
