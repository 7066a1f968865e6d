#include "platform/network/endpoint.h"

#include <span>
#include <string_view>

#include <arpa/inet.h>
#include <fmt/core.h>

namespace tavoro::platform {
namespace {

std::span<const std::uint8_t> bytesOf(const NWEndpoint::Host& host) {
  if (const auto* address = std::get_if<IPv4Address>(&host)) return address->bytes;
  return std::get<IPv6Address>(host).bytes;
}

}  // namespace

std::optional<NWEndpoint> NWEndpoint::parse(const std::string& address, std::uint16_t port) {
  if (IPv4Address host; ::inet_pton(AF_INET, address.c_str(), host.bytes.data()) == 1) return {{host, port}};
  if (IPv6Address host; ::inet_pton(AF_INET6, address.c_str(), host.bytes.data()) == 1) return {{host, port}};
  return std::nullopt;
}

std::string NWEndpoint::description() const {
  const auto bytes = bytesOf(host);
  if (!isIPv6()) return fmt::format("{}.{}.{}.{}:{}", bytes[0], bytes[1], bytes[2], bytes[3], port);
  std::array<char, INET6_ADDRSTRLEN> text{};
  return fmt::format("[{}]:{}", ::inet_ntop(AF_INET6, bytes.data(), text.data(), text.size()), port);
}

}  // namespace tavoro::platform

std::size_t std::hash<tavoro::platform::NWEndpoint>::operator()(
    const tavoro::platform::NWEndpoint& endpoint) const noexcept {
  const auto bytes = tavoro::platform::bytesOf(endpoint.host);
  return std::hash<std::string_view>()({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) ^
         endpoint.port;
}
