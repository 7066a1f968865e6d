#pragma once

#include <algorithm>
#include <cmath>

#include "platform/graphics/color.h"

namespace tavoro::test {

/// As WCAG 2 defines it: from 1, for two equal colours, to 21 for black and white. Text wants 4.5.
inline double contrast(platform::Color first, platform::Color second) {
  const auto luminance = [](platform::Color color) {
    const auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue) + 0.05;
  };
  return std::max(luminance(first) / luminance(second), luminance(second) / luminance(first));
}

}  // namespace tavoro::test
