#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavoro::theme {

/// Names an image of `designResourcesBundle()`.
struct TavoroIcon {
  std::string_view name;
  /// The variant for dark backgrounds, which a few logos have.
  std::optional<std::string_view> vpnFallbackName;
};

/// The icon of a country. Unlike the set's members, it owns its name.
struct TavoroFlagIcon {
  explicit TavoroFlagIcon(std::string_view countryCode) : name(std::string("flags-").append(countryCode)) {}

  operator TavoroIcon() const& { return {name, std::nullopt}; }
  operator TavoroIcon() && = delete;

  std::string name;
};

}  // namespace tavoro::theme
