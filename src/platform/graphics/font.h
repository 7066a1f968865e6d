#pragma once

namespace tavoro::platform {

/// With the numbers that OpenType gives them.
enum class FontWeight { light = 300, regular = 400, medium = 500, semibold = 600, bold = 700 };

enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote };

/// The system font in one of the styles that follow the user's text size.
struct Font {
  TextStyle style = TextStyle::body;
  FontWeight weight = FontWeight::regular;

  /// In points, at the standard text size.
  constexpr double size() const {
    constexpr double sizes[] = {26, 22, 17, 15, 13, 11, 13, 12, 10};
    return sizes[static_cast<int>(style)];
  }

  bool operator==(const Font&) const = default;
};

}  // namespace tavoro::platform
