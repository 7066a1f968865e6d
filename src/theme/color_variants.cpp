/*
 * Darkens a colour by converting HSB to HSL, lowering lightness and saturation by the same step,
 * and converting back.
 */
#include "theme/color_variants.h"

#include <algorithm>

namespace tavoro::theme {
namespace {

platform::Color lowered(const platform::Color& color, double step) {
  platform::HSBA hsba = color.hsba();
  const double lightness = hsba.brightness * (1 - hsba.saturation / 2);
  // At lightness 0 or 1 the divisor below would be zero.
  const double saturation = lightness == 0 || lightness == 1
                                ? 0
                                : (hsba.brightness - lightness) / std::min(lightness, 1 - lightness);

  // With brightness 0.8, saturation 0.5 and step 0.1, lightness goes from 0.6 to 0.5 and HSL
  // saturation from 0.5 to 0.4, which gives brightness 0.7 and HSB saturation of about 0.57.
  const double newLightness = std::max(lightness - step, 0.0);
  hsba.brightness =
      newLightness + std::max(saturation - step, 0.0) * std::min(newLightness, 1 - newLightness);
  hsba.saturation = hsba.brightness == 0 ? 0 : 2 * (1 - newLightness / hsba.brightness);
  return platform::Color::fromHSBA(hsba);
}

}  // namespace

platform::Color computedStrongVariant(const platform::DynamicColor& color) {
  return lowered(color.resolved(), 0.05);
}

platform::Color computedIntenseVariant(const platform::DynamicColor& color) {
  return lowered(color.resolved(), 0.10);
}

}  // namespace tavoro::theme
