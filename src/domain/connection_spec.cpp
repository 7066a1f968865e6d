#include "domain/connection_spec.h"

#include "domain/hasher.h"

namespace tavoro::domain {

using Feature = ConnectionSpec::Feature;
using Location = ConnectionSpec::Location;

Location Location::specificCity() {
  return Exact{.tier = Paid{}, .subregion = "Sampletown", .regionCode = "PL"};
}

Location Location::specificCityServer() {
  return specificCity().withServer(456);
}

Location Location::specificCountryServer() {
  return Exact{.tier = Free{}, .number = 123, .regionCode = "PL"};
}

Location Location::withServer(std::int64_t number) const {
  Location changed = *this;
  if (auto* exact = std::get_if<Exact>(&changed)) exact->number = number;
  return changed;
}

std::optional<Feature> Feature::fromServerFeature(ServerFeature serverFeature) {
  for (const Feature& feature : {Feature(Streaming{}), Feature(P2P{}), Feature(Tor{})}) {
    if (feature.serverFeature() == serverFeature) return feature;
  }
  return std::nullopt;
}

std::optional<ServerFeature> Feature::serverFeature() const {
  if (std::holds_alternative<Streaming>(*this)) return ServerFeature::streaming;
  if (std::holds_alternative<P2P>(*this)) return ServerFeature::p2p;
  if (std::holds_alternative<Tor>(*this)) return ServerFeature::tor;
  return std::nullopt;
}

std::string_view Feature::description() const {
  constexpr std::string_view byCase[] = {"Smart", "Streaming", "P2P", "TOR"};
  return byCase[index()];
}

ConnectionSpec ConnectionSpec::defaultFastest() {
  return {Fastest{}};
}

ConnectionSpec ConnectionSpec::bastionFastest() {
  return {Bastion{Fastest{}}};
}

ConnectionSpec ConnectionSpec::bastionCountry() {
  return {Bastion{FastestHop{"US"}}};
}

ConnectionSpec ConnectionSpec::bastionCountryHop() {
  return {Bastion{Hop{.to = "US", .via = "CA"}}};
}

ConnectionSpec ConnectionSpec::specificCountry() {
  return {Region{"NZ"}};
}

ConnectionSpec ConnectionSpec::specificCity() {
  return {Location::specificCity()};
}

ConnectionSpec ConnectionSpec::specificCityServer() {
  return {Location::specificCityServer()};
}

ConnectionSpec ConnectionSpec::specificCountryServer() {
  return {Location::specificCountryServer()};
}

ConnectionSpec ConnectionSpec::with(Location location) const {
  return {std::move(location), features};
}

ConnectionSpec ConnectionSpec::withAllFeatures() const {
  return {location, {P2P{}, Tor{}}};
}

std::size_t ConnectionSpec::Server::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t ConnectionSpec::BastionSpec::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t Location::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t Feature::hashValue() const {
  return Hasher::hash(*this);
}

std::size_t ConnectionSpec::hashValue() const {
  return Hasher::hash(*this);
}

}  // namespace tavoro::domain
