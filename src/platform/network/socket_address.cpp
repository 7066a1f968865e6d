#include "platform/network/socket_address.h"

#include <bit>
#include <tuple>

namespace tavoro::platform {

SocketAddress::SocketAddress(const NWEndpoint& endpoint) {
  if (const auto* host = std::get_if<IPv4Address>(&endpoint.host)) {
    v4 = {.sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = std::bit_cast<in_addr>(*host)};
    size = sizeof v4;
  } else {
    v6 = {.sin6_family = AF_INET6,
          .sin6_port = htons(endpoint.port),
          .sin6_addr = std::bit_cast<in6_addr>(std::get<IPv6Address>(endpoint.host))};
  }
}

NWEndpoint SocketAddress::endpoint() const {
  if (family() == AF_INET) return {std::bit_cast<IPv4Address>(v4.sin_addr), ntohs(v4.sin_port)};
  return {std::bit_cast<IPv6Address>(v6.sin6_addr), ntohs(v6.sin6_port)};
}

void disconnect(int socket) {
  const sockaddr nowhere{.sa_family = AF_UNSPEC};
  std::ignore = ::connect(socket, &nowhere, sizeof nowhere);
}

}  // namespace tavoro::platform
