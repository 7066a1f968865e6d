#pragma once

#include <optional>
#include <string>

#include "ferrolite/provider_configuration.h"
#include "platform/network/endpoint.h"

// How a destination is matched against the configured lists, for TCP and UDP alike.
namespace tavoro::ferrolite {

std::optional<std::string> dottedDecimalString(const platform::IPv4Address& address);

/// Nothing for an endpoint whose host is no IPv4 address.
std::optional<std::string> ipv4HostString(const platform::NWEndpoint& endpoint);

/// Whether the endpoint's host is one of the IPv4 addresses in `ips`.
bool isListed(const platform::NWEndpoint& endpoint, const StringSet& ips);

/// Port 53 of any host, and any port of one of `dnsServers`.
bool isDNSRequest(const platform::NWEndpoint& endpoint, const StringSet& dnsServers);

}  // namespace tavoro::ferrolite
