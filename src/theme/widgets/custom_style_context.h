#pragma once

#include <concepts>

#include "theme/context_color.h"
#include "theme/widgets/image_styling.h"
#include "theme/widgets/text_styling.h"

namespace tavoro::theme {

/// A kind of view that states which style it uses in which context, by a function `customStyle` beside it.
template <class View>
concept CustomStyleContext = requires(const View& view, AppTheme::Context context) {
  { customStyle(view, context) } -> std::convertible_to<AppTheme::Style>;
};

platform::DynamicColor color(const CustomStyleContext auto& view, AppTheme::Context context) {
  return color(context, customStyle(view, context));
}

platform::Color cgColor(const CustomStyleContext auto& view, AppTheme::Context context) {
  return cgColor(context, customStyle(view, context));
}

platform::Image colorImage(const CustomStyleContext auto& view, const platform::Image& image,
                           AppTheme::Context context = AppTheme::Context::icon) {
  return colored(image, context, customStyle(view, context));
}

/// `text` in the view's own style; `options.textColor` is ignored.
platform::AttributedString styled(const CustomStyleContext auto& view, const QString& text,
                                  TextOptions options = {}) {
  options.textColor.reset();
  return styled(text, customStyle(view, options.context), options);
}

}  // namespace tavoro::theme
