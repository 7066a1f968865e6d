/*
 * Sizes and draws a push button from a ButtonBody that its style works out on demand. After setUp
 * has prepared the widget, sizeHint and paintEvent each call body, which hands the button's
 * present state to the style, so no look is stored that could go stale. The focus ring is painted
 * last, above the background and the label.
 */
#include "theme/widgets/styled_button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/color_provider.h"
#include "theme/widgets/modifiers.h"

namespace tavoro::theme {
namespace {

// Measuring and drawing share these flags, so an ampersand that setUp doubled is measured as the
// single one that appears.
constexpr int labelFlags = Qt::AlignCenter | Qt::TextShowMnemonic;

}  // namespace

void StyledButton::setUp(const QString& label) {
  // A single ampersand would mark a shortcut.
  setText(QString(label).replace('&', "&&"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without this Qt would not repaint the button as the pointer enters or leaves, and the hovered
  // look would come late.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // Return presses the button that has the focus, as Space does.
  setAutoDefault(true);
  linkPointer(*this);
  platform::followDisplaySettings(*this, "button");
}

ButtonBody StyledButton::body() const {
  return makeBody_({.isPressed = isDown(), .isHovered = underMouse(), .isEnabled = isEnabled()});
}

QSize StyledButton::sizeHint() const {
  const ButtonBody look = body();
  const QSizeF label = QFontMetricsF(platform::toQFont(look.font)).size(labelFlags, text());
  // The text is rounded up before the padding is added, so that it is not cut off: a label 40.2
  // wide with a padding of 24 asks for 41 + 48 = 89.
  return {platform::wholePoints(std::ceil(label.width()) + 2 * look.horizontalPadding),
          platform::wholePoints(std::ceil(label.height()) + 2 * look.verticalPadding)};
}

void StyledButton::paintEvent(QPaintEvent* /*event*/) {
  const ButtonBody look = body();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(platform::roundedRectangle(rect(), look.cornerRadius),
                   platform::toQColor(look.background));
  painter.setFont(platform::toQFont(look.font));
  painter.setPen(platform::toQColor(look.foreground));
  painter.drawText(QRectF(rect()), labelFlags, text());
  paintFocusRing(painter, *this, look.cornerRadius);
}

void paintFocusRing(QPainter& painter, const QWidget& view, double cornerRadius) {
  if (!view.hasFocus() || !view.window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  constexpr double width = 1.5;
  // Moving the path in by half the width, 0.75, keeps the whole stroke inside the view. The radius
  // below shrinks by the same amount to stay parallel to the button's edge, down to themeRadius2
  // at the least.
  const QRectF bounds = QRectF(view.rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(
      platform::roundedRectangle(bounds, std::max(cornerRadius - width / 2, themeRadius2)),
      QPen(platform::toQColor(ColorProvider.color(&TavoroColorPalettemacOS::FieldFocus)), width));
}

}  // namespace tavoro::theme
