/*
 * Describes a connection change by its kind and, for some kinds, by the place in the interface
 * that triggered it. The kind is the alternative held in a variant: connecting may carry a
 * trigger, disconnecting carries one, and the other kinds are empty. Triggers have text raw
 * values, kept in a table apart from the enumeration.
 */
#pragma once

#include <optional>
#include <variant>

#include "platform/coding/raw_value.h"

namespace tavoro::domain {

/// The place in the user interface from which a connection change came.
enum class VPNTrigger {
  quick,
  connectionCard,
  changeServer,
  recent,
  pin,
  countriesCountry,
  countriesState,
  countriesCity,
  countriesServer,
  searchCountry,
  searchState,
  searchCity,
  searchServer,
  gatewaysGateway,
  gatewaysServer,
  country,
  server,
  profile,
  map,
  tray,
  widget,
  // The underscore is needed because `auto` is a keyword; the raw text is "auto" without it.
  auto_,
  newConnection,
  exit,
  signout,
};

// The parameter has no name because only its type counts, to select this overload. A new trigger
// needs a row here as well, since the texts are written out and not derived from the enumerators:
// `countriesCity` is "countries_city".
constexpr auto rawValues(VPNTrigger) {
  using enum VPNTrigger;
  return platform::rawTexts<VPNTrigger>({
      {quick, "quick"},
      {connectionCard, "connection_card"},
      {changeServer, "change_server"},
      {recent, "recent"},
      {pin, "pin"},
      {countriesCountry, "countries_country"},
      {countriesState, "countries_state"},
      {countriesCity, "countries_city"},
      {countriesServer, "countries_server"},
      {searchCountry, "search_country"},
      {searchState, "search_state"},
      {searchCity, "search_city"},
      {searchServer, "search_server"},
      {gatewaysGateway, "gateways_gateway"},
      {gatewaysServer, "gateways_server"},
      {country, "country"},
      {server, "server"},
      {profile, "profile"},
      {map, "map"},
      {tray, "tray"},
      {widget, "widget"},
      {auto_, "auto"},
      {newConnection, "new_connection"},
      {exit, "exit"},
      {signout, "signout"},
  });
}

/// A connection change that the user started: the object of `AppEvent::userInitiatedVPNChange`.
struct UserInitiatedVPNChange {
  using VPNTrigger = domain::VPNTrigger;

  struct Connect {
    // Can be empty, unlike the trigger of `Disconnect`, so test it before reading.
    std::optional<VPNTrigger> trigger;
  };
  struct Disconnect {
    VPNTrigger trigger;
  };
  struct Abort {};
  struct SettingsChange {};
  struct Logout {};

  // A default-constructed change holds the first alternative, a `Connect` without a trigger.
  std::variant<Connect, Disconnect, Abort, SettingsChange, Logout> value;
};

}  // namespace tavoro::domain
