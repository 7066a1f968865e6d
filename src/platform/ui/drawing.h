#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"

// From the platform's values to Qt's. A point is one of Qt's device-independent pixels.
namespace tavoro::platform {

/// The nearest whole length that a widget can have; 0 for NaN.
int wholePoints(double length);

/// Resolved for the current drawing appearance.
QColor toQColor(const DynamicColor& color);

inline QRectF toQRectF(const Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

/// The system typeface at a size that ignores the user's text size.
QFont systemFont(double size, FontWeight weight = FontWeight::regular);

/// At the user's text size of this moment.
QFont toQFont(Font font);

/// With circular corners, no larger than fit.
QPainterPath roundedRectangle(const QRectF& bounds, double cornerRadius);

}  // namespace tavoro::platform
