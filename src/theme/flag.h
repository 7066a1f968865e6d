#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/graphics/geometry.h"
#include "theme/metrics.h"

namespace tavoro::theme {

class Flag {
 public:
  /// The images are named by upper-case codes, and `code` is used as it is.
  static Flag country(std::string code) { return {true, std::move(code)}; }
  static Flag fastest() { return {false, "Fastest"}; }
  static Flag mostRecent() { return {false, "MostRecent"}; }
  static Flag random() { return {false, "Random"}; }
  static Flag gateway() { return {false, "Gateway"}; }

  bool isCountry() const { return isCountry_; }
  const std::string& imageName() const { return imageName_; }
  bool operator==(const Flag&) const = default;

 private:
  Flag(bool isCountry, std::string imageName) : isCountry_(isCountry), imageName_(std::move(imageName)) {}

  bool isCountry_;
  std::string imageName_;
};

struct Standard {
  Flag flag;
  bool operator==(const Standard&) const = default;
};

struct WithCurve {
  Flag flag;
  bool operator==(const WithCurve&) const = default;
};

struct Stacked {
  Flag bottom;
  Flag top;
  bool operator==(const Stacked&) const = default;
};

using FlagComposition = std::variant<Standard, WithCurve, Stacked>;

/// The geometry of one kind of flag display, at the standard text size.
struct FlagSizes {
  static const FlagSizes defaultSize, desktopRecentsSize, widgetRecentsSize, tvListSize;

  /// The outer box of two stacked flags.
  platform::Size frame;
  platform::Size simpleFlag;
  platform::Size bastionTopFlag;
  platform::Size bastionBottomFlag;
  double cornerRadius = themeRadius4;
  /// "Flags/" selects the small images, and nothing the large ones.
  std::string_view folder = "Flags/";

  bool operator==(const FlagSizes&) const = default;
};

inline constexpr FlagSizes FlagSizes::defaultSize{{30, 24}, {30, 20}, {24, 16}, {18, 12}};
inline constexpr FlagSizes FlagSizes::desktopRecentsSize{{24, 16}, {24, 16}, {18, 12}, {15, 10}};
inline constexpr FlagSizes FlagSizes::widgetRecentsSize = desktopRecentsSize;
inline constexpr FlagSizes FlagSizes::tvListSize{{210, 140}, {210, 140}, {20, 40}, {20, 40}, 0, ""};

}  // namespace tavoro::theme
