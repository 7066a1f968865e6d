#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bundle/bundle.h"
#include "platform/graphics/color.h"

namespace tavoro::theme {

/// Where a bundle keeps one image.
struct ImageFiles {
  std::filesystem::path light;
  std::filesystem::path dark;
  /// Pixels to the point.
  double scale = 1;
  /// Only its shape matters: a view tints it.
  bool isTemplate = false;
};

/// The named colours and images of a bundle, which its Assets.plist lists. A name is only ever a key of that
/// list, so none leads outside the bundle. Immutable.
class AssetCatalog {
 public:
  /// Stops the process when the list is missing or damaged.
  explicit AssetCatalog(platform::Bundle bundle);

  const platform::Bundle& bundle() const { return bundle_; }
  std::optional<platform::DynamicColor> color(std::string_view name) const;
  std::optional<ImageFiles> image(std::string_view name) const;

 private:
  platform::Bundle bundle_;
  std::map<std::string, platform::DynamicColor, std::less<>> colors_;
  std::map<std::string, ImageFiles, std::less<>> images_;
};

// Each is found on first use, which stops the process when it is not installed.
const AssetCatalog& themeResourceBundle();
const AssetCatalog& designResourcesBundle();

struct QXUIFoundations {
  static const platform::Bundle& bundle() { return designResourcesBundle().bundle(); }
};

}  // namespace tavoro::theme
