#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/image_view.h"
#include "theme/asset_catalog.h"
#include "theme/asset_types.h"
#include "theme/brand.h"
#include "theme/icon_set.h"

// Loading the bundles' images. Nothing is cached: keep what is drawn often.
namespace tavoro::theme {

std::optional<platform::Image> loadImage(const AssetCatalog& bundle, std::string_view name);

/// Stops the process when the theme's bundle lacks the image.
platform::Image image(ImageAsset asset);

/// The program's own "<name>.png", from the main bundle instead of the theme's.
std::optional<platform::Image> mainBundleImage(ImageAsset asset);

/// An image or a symbol of the theme's bundle.
struct ImageName {
  ImageName(ImageAsset asset) : name(asset.name) {}
  ImageName(SymbolAsset asset) : name(asset.name) {}

  std::string_view name;
};

// Views that stay empty when the image is missing. Accessibility reads the label, or else the asset's name,
// and nothing of a decorative image.
std::unique_ptr<platform::ImageView> declarativeImage(ImageName asset);
std::unique_ptr<platform::ImageView> declarativeImage(ImageName asset, const QString& label);
std::unique_ptr<platform::ImageView> decorativeImage(ImageName asset);

/// `IconProvider.image(&TavoroIconSet::chevronRight)`
struct IconProviderBase : BrandAccess {
  /// Empty when the bundle lacks it.
  platform::Image image(IconKeyPath icon) const;
  std::unique_ptr<platform::ImageView> declarativeImage(IconKeyPath icon) const;

  /// There are flags for upper-case codes only.
  std::optional<platform::Image> flag(std::string_view countryCode) const;
};

inline constexpr IconProviderBase IconProvider;

struct DarkModePreferingIcon {
  /// The icon's variant for dark backgrounds if it has one, or else the icon. Empty when the bundle lacks it.
  platform::Image darkModePrefering() const;

  IconKeyPath keypath;
};

}  // namespace tavoro::theme
