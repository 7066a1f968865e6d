#pragma once

#include <cstdint>

#include "platform/graphics/appearance.h"

namespace tavoro::platform {

/// A colour as hue, saturation, brightness and opacity, each from 0 to 1.
struct HSBA {
  double hue = 0;
  double saturation = 0;
  double brightness = 0;
  double alpha = 0;

  bool operator==(const HSBA&) const = default;
};

/// A colour in sRGB, clear by default. Its components run from 0 to 1 and are not clamped.
struct Color {
  /// From components on a scale of 255.
  static constexpr Color fromComponents(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
  }

  /// From 0xRRGGBB. Higher bits are ignored.
  static constexpr Color fromRGB(std::uint64_t rgb, double alpha = 1) {
    const auto byte = [rgb](int shift) { return static_cast<int>(rgb >> shift & 0xFF); };
    return fromComponents(byte(16), byte(8), byte(0), alpha);
  }

  static Color fromHSBA(const HSBA& hsba);
  HSBA hsba() const;

  constexpr Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
  bool operator==(const Color&) const = default;

  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

/// A colour that is chosen when it is drawn.
struct DynamicColor {
  constexpr DynamicColor() = default;
  constexpr DynamicColor(Color both) : light(both), dark(both) {}
  constexpr DynamicColor(Color light, Color dark) : light(light), dark(dark) {}
  constexpr DynamicColor(std::uint64_t lightRGB, double lightAlpha, std::uint64_t darkRGB, double darkAlpha)
      : light(Color::fromRGB(lightRGB, lightAlpha)), dark(Color::fromRGB(darkRGB, darkAlpha)) {}

  constexpr Color resolved(Appearance appearance = currentDrawingAppearance()) const {
    return isDark(appearance) ? dark : light;
  }

  constexpr DynamicColor withAlpha(double alpha) const {
    return {light.withAlpha(alpha), dark.withAlpha(alpha)};
  }
  bool operator==(const DynamicColor&) const = default;

  Color light;
  Color dark;
};

}  // namespace tavoro::platform
