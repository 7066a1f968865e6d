#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "theme/flag.h"

namespace tavoro::theme {

/// What a flag view draws, back to front, at the standard text size. The view multiplies every length by the
/// text scale.
struct FlagLayout {
  struct Picture {
    std::string imageName;
    platform::Rect frame;
    double cornerRadius = 0;

    bool operator==(const Picture&) const = default;
  };

  /// Runs down from `start`, round a quarter circle, and level to `end`.
  struct Line {
    static constexpr double width = 2;

    platform::Point start;
    double radius = 0;
    platform::Point end;

    bool operator==(const Line&) const = default;
  };

  static FlagLayout simple(std::string_view regionCode, const FlagSizes& sizes);

  /// Two stacked flags, or without `viaRegionCode` one with a curve. Always of the small images.
  static FlagLayout bastion(std::string_view regionCode, std::optional<std::string_view> viaRegionCode,
                            const FlagSizes& sizes);

  platform::Size size;
  /// From the top: where the baseline of the text beside the view belongs.
  double firstTextBaseline = 0;
  /// Reaches outside `size`.
  std::optional<Line> curve;
  std::optional<Picture> entryFlag;
  std::optional<Line> shadow;
  Picture flag;
};

}  // namespace tavoro::theme
