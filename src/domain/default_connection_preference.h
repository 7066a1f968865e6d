#pragma once

#include <array>
#include <variant>

#include "domain/connection_spec.h"

namespace tavoro::domain {

struct MostRecent {
  static constexpr std::string_view caseName = "mostRecent";
  bool operator==(const MostRecent&) const = default;
};

/// One particular connection from the recent ones.
struct Recent {
  static constexpr std::string_view caseName = "recent";
  ConnectionSpec spec;
  static void codingFields(auto& self, auto& field) { field("_0", self.spec); }
  bool operator==(const Recent&) const = default;
};

/// What to connect to when the user names nothing.
struct DefaultConnectionPreference : std::variant<ConnectionSpec::Fastest, MostRecent, Recent> {
  using variant::variant;
  using Fastest = ConnectionSpec::Fastest;

  /// The choices that are on offer without any recent connection.
  static std::array<DefaultConnectionPreference, 2> staticPreferences();

  bool operator==(const DefaultConnectionPreference&) const = default;
  std::size_t hashValue() const;
};

}  // namespace tavoro::domain
