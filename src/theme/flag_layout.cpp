/*
 * Works out where each flag and line of a view goes, as plain arithmetic on the sizes passed in;
 * no image is loaded or drawn. The bastion form picks one of two helpers, and both start from the
 * simple layout and then add to it or move its flag.
 */
#include "theme/flag_layout.h"

#include <algorithm>

namespace tavoro::theme {
namespace {

FlagLayout curveLayout(std::string_view regionCode, platform::Size size) {
  constexpr double radius = 7;
  constexpr double offset = 3;
  FlagLayout layout = FlagLayout::simple(regionCode, {.simpleFlag = size});
  // A 32 by 24 flag gives a line from (-3, 10) to (22, 27), turning at y 20.
  layout.curve = {{-offset, radius + offset}, radius, {size.width - radius - offset, size.height + offset}};
  return layout;
}

FlagLayout stackedLayout(std::string_view regionCode, std::string_view viaRegionCode,
                         const FlagSizes& sizes) {
  const auto [entryWidth, entryHeight] = sizes.bastionBottomFlag;
  const double entryTop = sizes.frame.height - entryHeight;
  const double exitLeft = sizes.frame.width - sizes.bastionTopFlag.width;

  FlagLayout layout = FlagLayout::simple(regionCode, {.simpleFlag = sizes.bastionTopFlag});
  layout.flag.frame.x = exitLeft;
  layout.firstTextBaseline = sizes.bastionTopFlag.height;
  layout.entryFlag = {
      std::string("Flags/").append(viaRegionCode), {0, entryTop, entryWidth, entryHeight}, themeRadius2Half};
  // Runs one point left of the exit flag, over the entry flag: 2 points down, then a turn of
  // radius 4.
  layout.shadow = {{exitLeft - 1, entryTop}, 4, {entryWidth, entryTop + 6}};
  // Wider than the frame only if the entry flag is over a point wider than the exit flag.
  layout.size = {std::max(sizes.frame.width, exitLeft - 1 + entryWidth),
                 std::max(sizes.frame.height, sizes.bastionTopFlag.height)};
  return layout;
}

}  // namespace

FlagLayout FlagLayout::simple(std::string_view regionCode, const FlagSizes& sizes) {
  const auto [width, height] = sizes.simpleFlag;
  return {.size = sizes.simpleFlag,
          .firstTextBaseline = height - height / 5,
          .flag = {std::string(sizes.folder).append(regionCode), {0, 0, width, height}, sizes.cornerRadius}};
}

FlagLayout FlagLayout::bastion(std::string_view regionCode, std::optional<std::string_view> viaRegionCode,
                               const FlagSizes& sizes) {
  return viaRegionCode ? stackedLayout(regionCode, *viaRegionCode, sizes)
                       : curveLayout(regionCode, sizes.simpleFlag);
}

}  // namespace tavoro::theme
