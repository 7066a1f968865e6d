#pragma once

#include "platform/graphics/geometry.h"

namespace tavoro::foundation {

/// In degrees.
struct MapCoordinate {
  double latitude = 0;
  double longitude = 0;

  /// Equal when they are about a metre apart or less.
  bool operator==(const MapCoordinate& other) const;
};

struct NaturalEarthProjection {
  /// The place on a world map of the given size, measured from its centre. North is positive.
  static platform::Point projection(MapCoordinate from, platform::Size in);
};

}  // namespace tavoro::foundation
