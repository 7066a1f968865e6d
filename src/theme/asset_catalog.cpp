/*
 * Reads a bundle's Assets.plist once, in the constructor, into two maps from name to colour pair
 * and from name to image files. Lookups then touch nothing but these maps and return copies, with
 * an empty optional for an unknown name.
 */
#include "theme/asset_catalog.h"

#include <nlohmann/json.hpp>

#include "platform/bundle/resource_bundle.h"
#include "platform/error/fatal_error.h"
#include "platform/files/files.h"
#include "platform/property_list/property_list.h"

namespace tavoro::theme {
namespace {

// The lowest byte is alpha and the three above it are the RGB value: 0x33669980 gives 0x336699
// with alpha 128 / 255, about 0.5.
platform::Color unpack(std::uint32_t rgba) {
  return platform::Color::fromRGB(rgba >> 8, (rgba & 0xFF) / 255.0);
}

template <class Map>
std::optional<typename Map::mapped_type> lookUp(const Map& map, std::string_view name) {
  const auto found = map.find(name);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace

AssetCatalog::AssetCatalog(platform::Bundle bundle) : bundle_(std::move(bundle)) {
  const std::filesystem::path& folder = bundle_.bundleURL();
  // valueOrThrow() and at() both report trouble by throwing, so an unreadable file, a bad list and
  // a missing key all end in the one handler below.
  try {
    const nlohmann::json list =
        valueOrThrow(platform::parsePropertyList(valueOrThrow(platform::readFile(folder / "Assets.plist"))));
    for (const auto& [name, entry] : list.at("colors").items())
      colors_[name] = {unpack(entry.at("light")), unpack(entry.at("dark"))};
    // Just the paths are stored; whether the image files exist is not checked here.
    for (const auto& [name, entry] : list.at("images").items()) {
      images_[name] = {folder / entry.at("light").get<std::string>(),
                       folder / entry.at("dark").get<std::string>(), entry.at("scale"),
                       entry.at("isTemplate")};
    }
  } catch (const std::exception& error) {
    platform::fatalError("unable to read the assets of " + folder.string() + ": " + error.what());
  }
}

std::optional<platform::DynamicColor> AssetCatalog::color(std::string_view name) const {
  return lookUp(colors_, name);
}

std::optional<ImageFiles> AssetCatalog::image(std::string_view name) const {
  return lookUp(images_, name);
}

const AssetCatalog& themeResourceBundle() {
  // A local static is initialised once even when several threads make the first call together.
  static platform::Immortal<AssetCatalog> catalog(platform::findResourceBundle("Theme_Theme"));
  return *catalog;
}

const AssetCatalog& designResourcesBundle() {
  static platform::Immortal<AssetCatalog> catalog(
      platform::findResourceBundle("TavoroCore_TavoroCoreUIFoundationsResourcesmacOS"));
  return *catalog;
}

}  // namespace tavoro::theme
