#include "foundation/ip_address.h"

#include "platform/network/endpoint.h"

namespace tavoro::foundation {

namespace {

template <class Validator, class Address>
Validator validate(std::string_view location) {
  const auto endpoint = platform::NWEndpoint::parse(std::string(location), 0);
  const bool isValid =
      endpoint && std::holds_alternative<Address>(endpoint->host) && !location.contains('\0');
  return isValid ? Validator::valid : Validator::invalid;
}

}  // namespace

IPv4Validator validateIPv4(std::string_view location) {
  return validate<IPv4Validator, platform::IPv4Address>(location);
}

IPv6Validator validateIPv6(std::string_view location) {
  return validate<IPv6Validator, platform::IPv6Address>(location);
}

std::optional<TruncatedIp> TruncatedIp::make(std::string_view ip) {
  const std::size_t separator = ip.rfind(ip.contains('.') ? '.' : ':');
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string kept(ip.substr(0, separator + 1));
  if (kept.ends_with("::")) return TruncatedIp{kept};
  // An address may hold only one "::".
  return TruncatedIp{kept + (kept.ends_with('.') || kept.contains("::") ? "0" : ":")};
}

}  // namespace tavoro::foundation
