#pragma once

#include <array>
#include <cstdint>

namespace tavoro::theme {

/// One layer of a shadow, as the design tool describes it.
struct DesignShadow {
  std::uint32_t lightRGB;
  double lightAlpha;
  std::uint32_t darkRGB;
  double darkAlpha;
  double x;
  double y;
  double blur;
  double spread;
};

using DesignShadows = std::array<DesignShadow, 2>;

inline constexpr DesignShadows shadowNorm{{{0, 0.1, 0, 0.8, 0, 1, 2, 0}, {0, 0.05, 0, 0.8, 0, 0, 1, 0}}};
inline constexpr DesignShadows shadowRaised{{{0, 0.1, 0, 0.8, 0, 8, 4, 0}, {0, 0.1, 0, 0.8, 0, 1, 2, 0}}};
inline constexpr DesignShadows shadowLifted{{{0, 0.1, 0, 0.86, 0, 8, 24, 0}, {0, 0.1, 0, 0.8, 0, 1, 2, 0}}};

}  // namespace tavoro::theme
