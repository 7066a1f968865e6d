#pragma once

#include "platform/graphics/geometry.h"

namespace tavoro::foundation {

/// `size` scaled down, if need be, to lie within `bounds`. It keeps its aspect ratio.
platform::Size fitting(platform::Size size, platform::Size bounds);

/// Points of the unit square.
struct CoordinateSpace {
  static constexpr platform::Point topLeft{0, 0};
  static constexpr platform::Point top{0.5, 0};
  static constexpr platform::Point topRight{1, 0};
  static constexpr platform::Point right{1, 0.5};
  static constexpr platform::Point bottomRight{1, 1};
  static constexpr platform::Point bottom{0.5, 1};
  static constexpr platform::Point bottomLeft{0, 1};
  static constexpr platform::Point left{0, 0.5};
};

}  // namespace tavoro::foundation
