#pragma once

#include "platform/graphics/color.h"
#include "theme/app_theme.h"

namespace tavoro::theme {

/// The one colour of an element, for the application's appearance at this moment: ask again when that
/// changes. The first role that matters decides, and the others are ignored.
platform::DynamicColor color(AppTheme::Context context, AppTheme::Style style = AppTheme::Style::normal);

/// The same, as it is drawn here and now.
inline platform::Color cgColor(AppTheme::Context context, AppTheme::Style style = AppTheme::Style::normal) {
  return color(context, style).resolved();
}

}  // namespace tavoro::theme
