#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/time.h"

namespace tavoro::transport {

/// The hosts and switches of one deployment of the API. The defaults are placeholders that resolve nowhere.
struct ServerConfig {
  /// Scheme, host and port of the API.
  std::string defaultHost = "https://api.tavoro.example";
  /// What comes before every route's path, on a proxy too.
  std::string defaultPath;
  std::string signupDomain = "tavoro.example";
  /// Further hosts, in the form of `defaultHost`, that may see a session's tokens.
  std::vector<std::string> otherHosts;

  /// Whether the status `auto` uses alternative routing.
  bool enableDoh = true;
  /// The DNS name whose TXT records each name one proxy, as "host" or "host:port".
  std::string proxyLookupName = "proxies.tavoro.example";
  /// DNS-over-HTTPS resolvers that speak the JSON form, in the order in which they are asked.
  std::vector<std::string> resolvers{"https://dns.tavoro.example/resolve"};
  /// How long one resolver may take.
  platform::Duration timeout = std::chrono::seconds(5);
  /// The secret that the gateway of a test deployment asks for.
  std::optional<std::string> proxyToken;
};

}  // namespace tavoro::transport
