/*
 * Keeps the theme's lengths in enumerations and turns them into `double` constants while
 * compiling. Each enumeration has a `rawValues` overload that pairs its cases with lengths, and
 * the `theme…` constants below read single lengths through `rawValue`. Where the lengths are whole
 * numbers the case's own number is the length; corner radii need a written table. A new case
 * therefore has to be added both to its enumeration and to its table.
 */
#pragma once

#include <array>
#include <optional>

#include "platform/coding/raw_value.h"
#include "platform/graphics/geometry.h"

// The theme's lengths, in points. `rawValue()` gives that of an enumeration's case.
namespace tavoro::theme {
namespace AppTheme {

// The last two cases are aliases: `connectionCardMinWidth` is 360 and `mainAppDefaultWidth` is
// 620, following the cases they are set from. An alias compares equal to its source, so a `switch`
// cannot list both.
enum class MacAppLayout {
  mainContainerMinWidth = 360,
  mainContainerMinHeight = 480,
  rightSidebarWidth = 260,
  leftSidebarWidth = 160,
  connectionCardMaxWidth = 620,
  mainAppDefaultHeight = 580,
  connectionCardMinWidth = mainContainerMinWidth,
  mainAppDefaultWidth = connectionCardMaxWidth,
};

// Numbered by position, because an enumerator cannot hold 2.5. A cast to `int` gives the index,
// not the length: `radius4` casts to 2. Take the length from the table.
enum class CornerRadius {
  radius2,
  radius2Half,
  radius4,
  radius7,
  radius8,
  radius12,
  radius16,
  radius24,
  radius32,
  radius36
};

// Each case's number is its length, so the number in a name and the value after it must change
// together.
enum class Spacing {
  spacing2 = 2,
  spacing4 = 4,
  spacing6 = 6,
  spacing8 = 8,
  spacing12 = 12,
  spacing16 = 16,
  spacing24 = 24,
  spacing32 = 32,
  spacing48 = 48,
  spacing64 = 64,
  spacing120 = 120
};

// Declared from largest to smallest, which is therefore not the order of the numbers.
enum class FontSize {
  title = 48,
  heading1 = 36,
  heading2 = 20,
  heading3 = 18,
  heading4 = 16,
  paragraph = 14,
  small = 12,
  tiny = 10
};

/// The table of raw values for cases that are numbered by their lengths.
template <class E, std::size_t N>
constexpr auto rawLengths(const E (&values)[N]) {
  // The array is created first and filled in the loop, so `RawCase` must be default constructible.
  // `N` comes from the braced list at the call, so no count has to be kept up to date.
  std::array<platform::RawCase<E, double>, N> cases{};
  for (std::size_t i = 0; i < N; ++i) cases[i] = {values[i], static_cast<double>(values[i])};
  return cases;
}

// The unnamed parameter carries no information; its type alone selects the overload.
constexpr auto rawValues(MacAppLayout) {
  using enum MacAppLayout;
  // The two aliases are left out because they equal cases already listed: the entry for
  // `connectionCardMaxWidth` also matches `mainAppDefaultWidth`.
  return rawLengths({mainContainerMinWidth, mainContainerMinHeight, rightSidebarWidth, leftSidebarWidth,
                     connectionCardMaxWidth, mainAppDefaultHeight});
}

constexpr auto rawValues(CornerRadius) {
  using enum CornerRadius;
  // Pairs are written out here, since `rawLengths` would return the positions 0 to 9 as lengths.
  return std::to_array<platform::RawCase<CornerRadius, double>>({{radius2, 2},
                                                                 {radius2Half, 2.5},
                                                                 {radius4, 4},
                                                                 {radius7, 7},
                                                                 {radius8, 8},
                                                                 {radius12, 12},
                                                                 {radius16, 16},
                                                                 {radius24, 24},
                                                                 {radius32, 32},
                                                                 {radius36, 36}});
}

constexpr auto rawValues(Spacing) {
  using enum Spacing;
  return rawLengths({spacing2, spacing4, spacing6, spacing8, spacing12, spacing16, spacing24, spacing32,
                     spacing48, spacing64, spacing120});
}

constexpr auto rawValues(FontSize) {
  using enum FontSize;
  return rawLengths({title, heading1, heading2, heading3, heading4, paragraph, small, tiny});
}

// Equal to `radius8` but not tied to it: changing one leaves the other as it was.
struct ButtonConstants {
  static constexpr double cornerRadius = 8;
};

struct IconSize {
  static constexpr IconSize square(double side) { return rect(side, side); }
  static constexpr IconSize rect(double width, double height) { return {platform::Size{width, height}}; }
  // Only declared here, since the struct is incomplete inside its own body and cannot yet be a
  // constant of its own type. The definitions follow below it.
  static const IconSize default_, profileIconSize, flagIconSize, bastionFlagIconSize;

  /// Nothing stands for the image's own size.
  std::optional<platform::Size> size;
};

inline constexpr IconSize IconSize::default_{};
inline constexpr IconSize IconSize::profileIconSize = square(18);
// About three to two. `resize` drops the fraction, so an image resized to this becomes 32 by 21.
inline constexpr IconSize IconSize::flagIconSize = rect(32, 21.33);
inline constexpr IconSize IconSize::bastionFlagIconSize = rect(18, 12);

}  // namespace AppTheme

// Evaluated while compiling, so the `rawValues` bodies must stand above this point.
inline constexpr double themeRadius2 = rawValue(AppTheme::CornerRadius::radius2);
inline constexpr double themeRadius2Half = rawValue(AppTheme::CornerRadius::radius2Half);
inline constexpr double themeRadius4 = rawValue(AppTheme::CornerRadius::radius4);
inline constexpr double themeRadius7 = rawValue(AppTheme::CornerRadius::radius7);
inline constexpr double themeRadius8 = rawValue(AppTheme::CornerRadius::radius8);
inline constexpr double themeRadius12 = rawValue(AppTheme::CornerRadius::radius12);
inline constexpr double themeRadius16 = rawValue(AppTheme::CornerRadius::radius16);
inline constexpr double themeRadius24 = rawValue(AppTheme::CornerRadius::radius24);
inline constexpr double themeRadius32 = rawValue(AppTheme::CornerRadius::radius32);
inline constexpr double themeRadius36 = rawValue(AppTheme::CornerRadius::radius36);

inline constexpr double themeSpacing2 = rawValue(AppTheme::Spacing::spacing2);
inline constexpr double themeSpacing4 = rawValue(AppTheme::Spacing::spacing4);
inline constexpr double themeSpacing6 = rawValue(AppTheme::Spacing::spacing6);
inline constexpr double themeSpacing8 = rawValue(AppTheme::Spacing::spacing8);
inline constexpr double themeSpacing12 = rawValue(AppTheme::Spacing::spacing12);
inline constexpr double themeSpacing16 = rawValue(AppTheme::Spacing::spacing16);
inline constexpr double themeSpacing24 = rawValue(AppTheme::Spacing::spacing24);
inline constexpr double themeSpacing32 = rawValue(AppTheme::Spacing::spacing32);
inline constexpr double themeSpacing48 = rawValue(AppTheme::Spacing::spacing48);
inline constexpr double themeSpacing64 = rawValue(AppTheme::Spacing::spacing64);
inline constexpr double themeSpacing120 = rawValue(AppTheme::Spacing::spacing120);

struct Constants {
  static constexpr double readableContentWidth = 672;
  static constexpr double maxHomeContentWidth = 736;
  static constexpr double maxAnnouncementBannerWidth = 500;
  static constexpr platform::Size settingsViewSize{752, 572};
  static constexpr platform::Size settingsAddIPViewSize{500, 511};
  // A plain count rather than a length, hence the `int`.
  static constexpr int additionalFreeCountryCount = 2;
};

}  // namespace tavoro::theme
