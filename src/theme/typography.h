/*
 * Maps the theme's text kinds to a platform text style and one of two weights, picked by the
 * emphasis flag.
 */
#pragma once

#include "platform/graphics/font.h"

namespace tavoro::theme {
namespace AppTheme {

struct Typography {
  enum class Kind { largeTitle, title1, title2, title3, headline, subHeadline, body, callout, footnote };
  using enum Kind;
  static const Typography default_;

  // `default_` takes these initial values, so it means a plain `title3`.
  Kind kind = title3;
  bool emphasised = false;
};

inline constexpr Typography Typography::default_{};

}  // namespace AppTheme

constexpr platform::Font themeFont(AppTheme::Typography typography) {
  using enum platform::FontWeight;
  using enum platform::TextStyle;
  struct Row {
    platform::TextStyle style;
    platform::FontWeight plain;
    platform::FontWeight emphasised;
  };
  // Indexed by the number of the kind, so the rows must keep the order of `Kind`. An emphasised
  // `body` takes row 6 and gets `medium`.
  constexpr Row rowsByKind[] = {
      {largeTitle, regular, bold}, {title, regular, bold},       {title2, regular, bold},
      {title3, regular, semibold}, {headline, regular, bold},    {subheadline, regular, semibold},
      {body, light, medium},       {callout, regular, semibold}, {footnote, regular, semibold},
  };
  const Row& row = rowsByKind[static_cast<int>(typography.kind)];
  return {row.style, typography.emphasised ? row.emphasised : row.plain};
}

}  // namespace tavoro::theme
