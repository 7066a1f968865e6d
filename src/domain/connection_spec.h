#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "domain/hashable.h"
#include "domain/server_feature.h"

namespace tavoro::domain {

/// What the user asked to connect to. Countries are two-letter region codes, which nothing here checks.
///
///     ConnectionSpec{ConnectionSpec::Region{"PL"}, {ConnectionSpec::P2P{}}}
struct ConnectionSpec {
  struct Free {
    static constexpr std::string_view caseName = "free";
    bool operator==(const Free&) const = default;
  };

  struct Paid {
    static constexpr std::string_view caseName = "paid";
    bool operator==(const Paid&) const = default;
  };

  /// The tier of one specific server.
  struct Server : std::variant<Free, Paid> {
    using variant::variant;
    bool operator==(const Server&) const = default;
    std::size_t hashValue() const;
  };

  struct Fastest {
    static constexpr std::string_view caseName = "fastest";
    bool operator==(const Fastest&) const = default;
  };

  struct Random {
    static constexpr std::string_view caseName = "random";
    bool operator==(const Random&) const = default;
  };

  /// The fastest route that exits in the country `to`.
  struct FastestHop {
    static constexpr std::string_view caseName = "fastestHop";
    std::string to;
    static void codingFields(auto& self, auto& field) { field("to", self.to); }
    bool operator==(const FastestHop&) const = default;
  };

  /// The route that enters through the country `via` and exits in `to`.
  struct Hop {
    static constexpr std::string_view caseName = "hop";
    std::string to;
    std::string via;
    static void codingFields(auto& self, auto& field) {
      field("to", self.to);
      field("via", self.via);
    }
    bool operator==(const Hop&) const = default;
  };

  /// A multi-hop route through hardened entry servers.
  struct BastionSpec : std::variant<Random, Fastest, FastestHop, Hop> {
    using variant::variant;
    bool operator==(const BastionSpec&) const = default;
    std::size_t hashValue() const;
  };

  struct Region {
    static constexpr std::string_view caseName = "region";
    std::string code;
    static void codingFields(auto& self, auto& field) { field("code", self.code); }
    bool operator==(const Region&) const = default;
  };

  /// One specific server; `subregion` is its city.
  struct Exact {
    static constexpr std::string_view caseName = "exact";
    Server tier;
    std::optional<std::string> logicalID;
    std::optional<std::int64_t> number;
    std::optional<std::string> subregion;
    std::string regionCode;
    static void codingFields(auto& self, auto& field) {
      field("_0", self.tier);
      field("logicalID", self.logicalID);
      field("number", self.number);
      field("subregion", self.subregion);
      field("regionCode", self.regionCode);
    }
    bool operator==(const Exact&) const = default;
  };

  struct Bastion {
    static constexpr std::string_view caseName = "bastion";
    BastionSpec route;
    static void codingFields(auto& self, auto& field) { field("_0", self.route); }
    bool operator==(const Bastion&) const = default;
  };

  struct Gateway {
    static constexpr std::string_view caseName = "gateway";
    std::string name;
    static void codingFields(auto& self, auto& field) { field("name", self.name); }
    bool operator==(const Gateway&) const = default;
  };

  struct Location : std::variant<Fastest, Random, Region, Exact, Bastion, Gateway> {
    using variant::variant;

    static Location specificCity();
    static Location specificCityServer();
    static Location specificCountryServer();

    /// An `Exact` location with that server number; any other location unchanged.
    Location withServer(std::int64_t number) const;

    bool operator==(const Location&) const = default;
    std::size_t hashValue() const;
  };

  /// Smart routing: a server hosted in one country that exits in another.
  struct Smart {
    static constexpr std::string_view caseName = "smart";
    std::string hostCountryCode;
    std::string exitCountryCode;
    static void codingFields(auto& self, auto& field) {
      field("hostCountryCode", self.hostCountryCode);
      field("exitCountryCode", self.exitCountryCode);
    }
    std::strong_ordering operator<=>(const Smart&) const = default;
  };

  struct Streaming {
    static constexpr std::string_view caseName = "streaming";
    std::strong_ordering operator<=>(const Streaming&) const = default;
  };

  struct P2P {
    static constexpr std::string_view caseName = "p2p";
    std::strong_ordering operator<=>(const P2P&) const = default;
  };

  struct Tor {
    static constexpr std::string_view caseName = "tor";
    std::strong_ordering operator<=>(const Tor&) const = default;
  };

  struct Feature : std::variant<Smart, Streaming, P2P, Tor> {
    using variant::variant;

    /// Only for exactly one of the streaming, P2P and Tor bits.
    static std::optional<Feature> fromServerFeature(ServerFeature serverFeature);
    /// Smart routing has no bit.
    std::optional<ServerFeature> serverFeature() const;

    std::string_view description() const;
    const Feature& id() const { return *this; }

    std::strong_ordering operator<=>(const Feature&) const = default;
    std::size_t hashValue() const;
  };

  /// `Fastest` unless it is given.
  Location location;
  std::set<Feature> features;
  /// The connection profile that this belongs to.
  std::optional<std::string> profileId;

  static ConnectionSpec defaultFastest();
  static ConnectionSpec bastionFastest();
  static ConnectionSpec bastionCountry();
  static ConnectionSpec bastionCountryHop();
  static ConnectionSpec specificCountry();
  static ConnectionSpec specificCity();
  static ConnectionSpec specificCityServer();
  static ConnectionSpec specificCountryServer();

  /// The same features elsewhere, which is no longer the profile's connection.
  ConnectionSpec with(Location location) const;
  /// The same location with P2P and Tor, and only those; also without the profile.
  ConnectionSpec withAllFeatures() const;

  static void codingFields(auto& self, auto& field) {
    field("location", self.location);
    field("features", self.features);
    field("profileId", self.profileId);
  }
  bool operator==(const ConnectionSpec&) const = default;
  std::size_t hashValue() const;
};

}  // namespace tavoro::domain
