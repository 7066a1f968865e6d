/*
 * Looks a named colour up in the theme catalog and keeps the answer in the asset, so the returned
 * references stay valid as long as the asset does.
 */
#include "theme/asset_types.h"

#include "platform/error/fatal_error.h"
#include "theme/asset_catalog.h"

namespace tavoro::theme {

const platform::DynamicColor& ColorAsset::color() const {
  const auto& found = find();
  if (!found) platform::fatalError("Unable to load color asset named " + std::string(name) + ".");
  return *found;
}

const std::optional<platform::DynamicColor>& ColorAsset::find() const {
  // A miss is remembered too, so a missing colour is not searched for again.
  std::call_once(lookedUp_, [this] { color_ = themeResourceBundle().color(name); });
  return color_;
}

}  // namespace tavoro::theme
