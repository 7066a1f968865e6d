#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/server_feature.h"

namespace tavoro::domain {

/// A server as the user sees it in the list, behind which stand one or more endpoints.
struct Logical {
  std::string id;
  std::string name;
  std::string entryCountryCode;
  std::string exitCountryCode;
  std::optional<std::string> city;
  std::int64_t tier = 0;
  ServerFeature feature;

  static void codingFields(auto& self, auto& field) {
    field("id", self.id);
    field("name", self.name);
    field("entryCountryCode", self.entryCountryCode);
    field("exitCountryCode", self.exitCountryCode);
    field("city", self.city);
    field("tier", self.tier);
    field("feature", self.feature);
  }
  bool operator==(const Logical&) const = default;
};

/// Where one protocol enters an endpoint, in so far as that departs from the endpoint's own address and
/// ports.
struct ServerProtocolEntry {
  std::optional<std::string> ipv4;
  std::optional<std::vector<std::int64_t>> ports;

  /// "192.0.2.1:443,8443", with "*" for a part that is not set.
  std::string description() const;

  static void codingFields(auto& self, auto& field) {
    field("ipv4", self.ipv4);
    field("ports", self.ports);
  }
  bool operator==(const ServerProtocolEntry&) const = default;
};

/// Keyed by a protocol's API name.
struct PerProtocolEntries : std::map<std::string, std::optional<ServerProtocolEntry>> {
  using map::map;

  /// One indented line for each entry.
  std::string description() const;
};

struct ServerEndpoint {
  std::string id;
  std::optional<std::string> entryIp;
  std::string exitIp;
  std::string domain;
  std::int64_t status = 0;
  /// Tells apart the endpoints that share an entry address.
  std::optional<std::string> label;
  std::optional<std::string> x25519PublicKey;
  std::optional<PerProtocolEntries> protocolEntries;

  static void codingFields(auto& self, auto& field) {
    field("id", self.id);
    field("entryIp", self.entryIp);
    field("exitIp", self.exitIp);
    field("domain", self.domain);
    field("status", self.status);
    field("label", self.label);
    field("x25519PublicKey", self.x25519PublicKey);
    field("protocolEntries", self.protocolEntries);
  }
  bool operator==(const ServerEndpoint&) const = default;
};

/// A logical server with the endpoint that was picked from it.
struct Server {
  Logical logical;
  ServerEndpoint endpoint;

  static void codingFields(auto& self, auto& field) {
    field("logical", self.logical);
    field("endpoint", self.endpoint);
  }
  bool operator==(const Server&) const = default;
};

}  // namespace tavoro::domain
