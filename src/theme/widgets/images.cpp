/*
 * Turns asset names into images and image views by asking a catalog for the files and then loading
 * them. The theme's functions and the icon provider both go through loadImage, each with its own
 * bundle, while mainBundleImage looks the file up directly. What a missing asset leads to is
 * decided by the caller of loadImage: nullopt, an empty image or a fatal error.
 */
#include "theme/widgets/images.h"

#include "platform/error/fatal_error.h"

namespace tavoro::theme {

using platform::Image;
using platform::ImageView;

std::optional<Image> loadImage(const AssetCatalog& bundle, std::string_view name) {
  const auto files = bundle.image(name);
  if (!files) return std::nullopt;
  // Files that are listed can still fail to load, so the template flag is set after a check and
  // the caller gets nullopt in both cases.
  auto image = Image::load(files->light, files->dark, files->scale);
  if (image) image->isTemplate = files->isTemplate;
  return image;
}

Image image(ImageAsset asset) {
  auto image = loadImage(themeResourceBundle(), asset.name);
  if (!image) platform::fatalError("Unable to load image asset named " + std::string(asset.name) + ".");
  return *std::move(image);
}

std::optional<Image> mainBundleImage(ImageAsset asset) {
  const auto file = platform::Bundle::main().pathForResource(asset.name, "png");
  // The one file serves as both the light and the dark variant.
  return file ? Image::load(*file, *file, 1) : std::nullopt;
}

std::unique_ptr<ImageView> declarativeImage(ImageName asset) {
  return declarativeImage(asset, QString::fromStdString(std::string(asset.name)));
}

std::unique_ptr<ImageView> declarativeImage(ImageName asset, const QString& label) {
  auto view = decorativeImage(asset);
  view->setAccessibleName(label);
  return view;
}

std::unique_ptr<ImageView> decorativeImage(ImageName asset) {
  return std::make_unique<ImageView>(loadImage(themeResourceBundle(), asset.name).value_or(Image()));
}

Image IconProviderBase::image(IconKeyPath icon) const {
  return loadImage(designResourcesBundle(), (iconSet.*icon).name).value_or(Image());
}

std::unique_ptr<ImageView> IconProviderBase::declarativeImage(IconKeyPath icon) const {
  return std::make_unique<ImageView>(image(icon));
}

std::optional<Image> IconProviderBase::flag(std::string_view countryCode) const {
  return loadImage(designResourcesBundle(), TavoroIconSet::flag(countryCode).name);
}

Image DarkModePreferingIcon::darkModePrefering() const {
  const TavoroIcon& icon = iconSet.*keypath;
  // A fallback name wins as soon as it is set: if the bundle lacks that image, the plain name is
  // not tried.
  return loadImage(designResourcesBundle(), icon.vpnFallbackName.value_or(icon.name)).value_or(Image());
}

}  // namespace tavoro::theme
