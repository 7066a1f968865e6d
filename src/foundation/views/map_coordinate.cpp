/*
 * Compares map coordinates with a tolerance and projects them onto a flat world map by the
 * polynomials of the Natural Earth projection.
 */
#include "foundation/views/map_coordinate.h"

#include <cmath>
#include <numbers>

namespace tavoro::foundation {

// Not transitive: latitudes 0 and 0.000009 are equal, as are 0.000009 and 0.000018, but 0 and
// 0.000018 are not. Longitudes 180 and -180 also differ.
bool MapCoordinate::operator==(const MapCoordinate& other) const {
  constexpr double tolerance = 0.00001;
  return std::abs(latitude - other.latitude) < tolerance && std::abs(longitude - other.longitude) < tolerance;
}

platform::Point NaturalEarthProjection::projection(MapCoordinate from, platform::Size in) {
  // The full extent of the projection before scaling. Longitude 180 on the equator gives x =
  // 2.7354, half of this width, and so lands at half of `in.width`.
  constexpr platform::Size world{5.47078, 2.84478};
  constexpr double radiansPerDegree = std::numbers::pi / 180;
  const double latitude = from.latitude * radiansPerDegree;
  const double longitude = from.longitude * radiansPerDegree;
  const auto power = [latitude](int exponent) { return std::pow(latitude, exponent); };
  const double x = longitude * (0.8707 - 0.131979 * power(2) - 0.013791 * power(4) + 0.003971 * power(10) -
                                0.001529 * power(12));
  const double y = latitude * (1.007226 + 0.015085 * power(2) - 0.044475 * power(6) + 0.028874 * power(8) -
                               0.005916 * power(10));
  return {x * in.width / world.width, y * in.height / world.height};
}

}  // namespace tavoro::foundation
