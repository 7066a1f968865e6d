/*
 * Shows one of a few fixed icons and hides itself when the style is `none`. A table gives each
 * style its icon, side and colour; the setter applies icon and colour, while the size hint reads
 * the side afresh.
 */
#include "theme/widgets/accessory.h"

#include "platform/ui/drawing.h"
#include "theme/widgets/images.h"
#include "theme/widgets/modifiers.h"

namespace tavoro::theme {
namespace {

struct Look {
  IconKeyPath icon;
  double side;
  AppTheme::Style colorStyle;
};

const Look& lookOf(Accessory::Style style) {
  using AppTheme::Style;
  // Rows follow the order of `Accessory::Style`, whose number is the index.
  static constexpr Look looksByStyle[] = {
      {&TavoroIconSet::checkmarkCircleFilled, themeRadius16, Style::interactive + Style::active},
      {&TavoroIconSet::emptyCircle, themeRadius16, Style::weak},
      {&TavoroIconSet::chevronRight, themeSpacing24, Style::weak},
      {&TavoroIconSet::arrowOutSquare, themeSpacing24, Style::weak},
      {nullptr, 0, Style::weak},
  };
  return looksByStyle[static_cast<int>(style)];
}

}  // namespace

Accessory::Accessory(Style style, Size size) : style_(style), size_(size) {
  setFlipsForRightToLeft(true);
  // `style_` already holds this style, so construction may hide the widget but never shows it.
  setAccessoryStyle(style);
}

void Accessory::setAccessoryStyle(Style style) {
  // Only leaving `none` shows the widget again, so a change between two visible styles does not
  // undo a `hide()` from outside.
  const bool wasNone = std::exchange(style_, style) == Style::none;
  const Look& look = lookOf(style);
  setImage(look.icon != nullptr ? IconProvider.image(look.icon) : platform::Image());
  styled(*this, look.colorStyle);
  // Only a hidden widget takes no spacing in a row.
  if (style == Style::none) {
    hide();
  } else if (wasNone && isWindow()) {
    // Showing it now would open a window: it appears with the parent that it gets.
    setAttribute(Qt::WA_WState_ExplicitShowHide, false);
  } else if (wasNone) {
    show();
  }
}

QSize Accessory::sizeHint() const {
  // A large checkmark has side 16 * 1.5 = 24 at text scale 1.
  const int side =
      platform::wholePoints(lookOf(style_).side * (size_ == Size::large ? 1.5 : 1) * platform::textScale());
  return {side, side};
}

}  // namespace tavoro::theme
