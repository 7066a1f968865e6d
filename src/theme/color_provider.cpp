/*
 * Turns a palette role into an asset name and looks that name up in the design resources catalog.
 * using_() resolves the colour for one appearance, while dynamic() returns it unresolved.
 */
#include "theme/color_provider.h"

#include "platform/error/fatal_error.h"
#include "theme/asset_catalog.h"

namespace tavoro::theme {
namespace {

using KeyPath = decltype(AppearanceAwareColor::keypath);

// A mobile role points to a member function of the palette and a desktop role to a data member,
// hence the call in the first case alone.
std::string_view colorName(const KeyPath& keypath) {
  if (const MobileRole* role = keypath.ifLeft()) return (TavoroColorPaletteiOS::instance.**role)().name;
  return (macOSPalette.**keypath.ifRight()).name;
}

}  // namespace

AppearanceAwareColor::AppearanceAwareColor(MobileRole role) : keypath(KeyPath::left(role)) {}

AppearanceAwareColor::AppearanceAwareColor(DesktopRole role) : keypath(KeyPath::right(role)) {}

platform::Color AppearanceAwareColor::using_(platform::Appearance appearance) const {
  const auto color = designResourcesBundle().color(colorName(keypath));
  if (!color) platform::fatalError("");
  return color->resolved(appearance);
}

platform::DynamicColor AppearanceAwareColor::dynamic() const {
  return designResourcesBundle().color(colorName(keypath)).value_or(platform::DynamicColor());
}

// Brands other than coffer, vpn and keyring included, share the Tavoro palette.
const ColorPaletteiOS& ColorProviderBase::iOSPalette() const {
  if (brand() == Brand::coffer) return CofferColorPaletteiOS::instance;
  return TavoroColorPaletteiOS::instance;
}

}  // namespace tavoro::theme
