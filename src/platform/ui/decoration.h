#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>

// Drawing around any widget and its children, which leaves the layout as it is. Each call acts on the result
// of those before it. They take the place of the widget's graphics effect.
namespace tavoro::platform {

/// Draws, antialiased, for a view of the given bounds.
using Paint = std::function<void(QPainter& painter, const QRectF& bounds)>;

/// An outline for a view of the given bounds.
using Shape = std::function<QPainterPath(const QRectF& bounds)>;

// `overhang` is how far `paint` reaches outside the view at the standard text size.
void addBackground(QWidget& view, Paint paint, double overhang = 0);
void addOverlay(QWidget& view, Paint paint, double overhang = 0);

/// With smooth edges, which a widget's mask lacks.
void clipToShape(QWidget& view, Shape shape);

}  // namespace tavoro::platform
