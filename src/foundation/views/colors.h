#pragma once

#include <concepts>
#include <cstdint>

#include "platform/graphics/color.h"

namespace tavoro::foundation {

/// From 0xRRGGBB. Higher bits are ignored.
constexpr platform::Color hexColor(std::uint64_t hex, double alpha = 1) {
  return platform::Color::fromRGB(hex, alpha);
}

/// Runs `draw` at once, with the dark appearance as the current drawing appearance.
struct DarkAppearance {
  explicit DarkAppearance(std::invocable auto&& draw) {
    const platform::DrawingAppearanceScope scope(platform::Appearance::darkAqua);
    draw();
  }
};

}  // namespace tavoro::foundation
