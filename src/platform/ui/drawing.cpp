#include "platform/ui/drawing.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavoro::platform {

int wholePoints(double length) {
  return length > 0 ? static_cast<int>(std::min<double>(std::round(length), QWIDGETSIZE_MAX)) : 0;
}

QColor toQColor(const DynamicColor& color) {
  const auto unit = [](double component) { return component > 0 ? std::min(component, 1.0) : 0; };
  const Color resolved = color.resolved();
  return QColor::fromRgbF(unit(resolved.red), unit(resolved.green), unit(resolved.blue),
                          unit(resolved.alpha));
}

QFont systemFont(double size, FontWeight weight) {
  QFont font("Inter");
  font.setStyleHint(QFont::SansSerif, QFont::NoSubpixelAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setPixelSize(std::clamp(wholePoints(size), 1, 4096));
  // The typeface runs wider than the fixed frames of the views allow for.
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * font.pixelSize());
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont toQFont(Font font) {
  return systemFont(font.size() * textScale(), font.weight);
}

QPainterPath roundedRectangle(const QRectF& bounds, double cornerRadius) {
  const double radius = std::min({cornerRadius, bounds.width() / 2, bounds.height() / 2});
  QPainterPath path;
  path.addRoundedRect(bounds, radius, radius);
  return path;
}

}  // namespace tavoro::platform
