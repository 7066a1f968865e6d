#include "platform/graphics/color.h"

#include <algorithm>
#include <cmath>

namespace tavoro::platform {

Color Color::fromHSBA(const HSBA& hsba) {
  const auto component = [&hsba](double sextantOffset) {
    const double sextant = std::fmod(sextantOffset + hsba.hue * 6, 6);
    return hsba.brightness * (1 - hsba.saturation * std::clamp(std::min(sextant, 4 - sextant), 0.0, 1.0));
  };
  return {component(5), component(3), component(1), hsba.alpha};
}

HSBA Color::hsba() const {
  const auto [least, most] = std::minmax({red, green, blue});
  const double chroma = most - least;
  if (chroma == 0 || most == 0) return {0, 0, most, alpha};
  const double sextant = most == red     ? std::fmod(6 + (green - blue) / chroma, 6)
                         : most == green ? 2 + (blue - red) / chroma
                                         : 4 + (red - green) / chroma;
  return {sextant / 6, chroma / most, most, alpha};
}

}  // namespace tavoro::platform
