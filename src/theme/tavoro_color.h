#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavoro::theme {

/// The value of one role of a palette.
struct TavoroColor {
  /// A named colour of `designResourcesBundle()`; all that the providers read.
  std::string_view name;
  std::optional<std::uint32_t> vpnFallbackRgb;
  std::optional<std::string_view> alternativeDarkName;

  bool operator==(const TavoroColor&) const = default;
};

}  // namespace tavoro::theme
