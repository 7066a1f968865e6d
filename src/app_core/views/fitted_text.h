#pragma once

#include <QFont>
#include <QPainter>
#include <QStringList>

namespace tavoro::app_core {

/// A verbatim text broken into lines, at its newlines and wherever else it must be to fit a box.
struct FittedText {
  struct Limits {
    QSizeF size;
    int lineLimit = 1;
    double minimumScaleFactor = 1;
  };

  /// In the largest size of `font` that fits without breaking a word. What does not fit in the smallest one
  /// is cut off with an ellipsis.
  static FittedText fit(const QString& text, QFont font, const Limits& limits);

  double height() const;

  /// Centres the lines in `box`'s width, from its top.
  void draw(QPainter& painter, const QRectF& box, const QColor& color) const;

  QFont font;
  QStringList lines;
};

}  // namespace tavoro::app_core
