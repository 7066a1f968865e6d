#pragma once

#include "foundation/either.h"
#include "platform/graphics/color.h"
#include "theme/brand.h"
#include "theme/desktop_palette.h"
#include "theme/mobile_palettes.h"

namespace tavoro::theme {

/// A role of a palette, not yet resolved. A mobile role is read from `TavoroColorPaletteiOS`, whatever the
/// brand.
struct AppearanceAwareColor {
  explicit AppearanceAwareColor(MobileRole role);
  explicit AppearanceAwareColor(DesktopRole role);

  /// Stops the process when the bundle lacks the role's colour.
  platform::Color using_(platform::Appearance appearance) const;

  /// Clear when the bundle lacks the role's colour.
  platform::DynamicColor dynamic() const;

  foundation::Either<MobileRole, DesktopRole> keypath;
};

/// `ColorProvider.color(&TavoroColorPalettemacOS::LinkNorm)`
template <class Role>
struct PaletteColorProvider {
  AppearanceAwareColor appearanceAwareColor(Role role) const { return AppearanceAwareColor(role); }

  /// Fixed for the application's appearance at this moment.
  platform::Color color(Role role) const {
    return appearanceAwareColor(role).using_(platform::effectiveAppearance());
  }

  /// Follows the appearance.
  platform::DynamicColor declarativeColor(Role role) const { return appearanceAwareColor(role).dynamic(); }
};

using LockerColorProviderMobileBase = PaletteColorProvider<MobileRole>;
using LockerColorProviderDesktopBase = PaletteColorProvider<DesktopRole>;

struct ColorProviderBase : PaletteColorProvider<DesktopRole>, BrandAccess {
  /// The mobile palette of the current brand.
  const ColorPaletteiOS& iOSPalette() const;
};

inline constexpr ColorProviderBase ColorProvider;
inline constexpr ColorProviderBase UIColorManager;
inline constexpr LockerColorProviderMobileBase LockerColorProviderMobile;
inline constexpr LockerColorProviderDesktopBase LockerColorProviderDesktop;

}  // namespace tavoro::theme
