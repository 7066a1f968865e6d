#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "platform/graphics/color.h"

// Handles of what `themeResourceBundle()` holds. theme/assets.h has one for each asset;
// theme/widgets/images.h loads the images.
namespace tavoro::theme {

/// Looks its colour up once, on first use.
class ColorAsset {
 public:
  constexpr explicit ColorAsset(std::string_view name) : name(name) {}

  /// Stops the process when the bundle lacks the colour.
  const platform::DynamicColor& color() const;

  /// Clear when the bundle lacks the colour.
  platform::DynamicColor declarativeColor() const { return find().value_or(platform::DynamicColor()); }

  const std::optional<platform::DynamicColor>& find() const;

  const std::string_view name;

 private:
  mutable std::once_flag lookedUp_;
  mutable std::optional<platform::DynamicColor> color_;
};

struct ImageAsset {
  std::string_view name;
};

struct SymbolAsset {
  std::string_view name;
};

}  // namespace tavoro::theme
