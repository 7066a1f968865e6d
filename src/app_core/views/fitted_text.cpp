/*
 * Finds the largest font size, going down one pixel at a time, at which a text fits a box, and
 * draws the resulting lines centered. Lines are broken anew at each size, because smaller letters
 * leave room for more words. If even the smallest size is too large, lines that are too wide are
 * cut with an ellipsis.
 */
#include "app_core/views/fitted_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace tavoro::app_core {
namespace {

/// The last line that the limits allow takes all that is left, however wide.
QStringList breakLines(const QString& text, const QFont& font, const FittedText::Limits& limits) {
  const double lineHeight = QFontMetricsF(font).height();
  // A layout does not break at a newline.
  QTextLayout layout(QString(text).replace('\n', QChar::LineSeparator), font);
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The line's length is known only once its width is set.
    line.setLineWidth(limits.size.width());
    const qsizetype count = lines.size() + 1;
    // Also last if one more line would not fit: with a height of 28 and lines of 12, the second is
    // last, as 3 * 12 exceeds 28. The first line is kept even if it is too tall.
    const bool isLast = count >= limits.lineLimit || (count + 1) * lineHeight > limits.size.height();
    // Newlines were replaced one for one, so the layout's positions also hold in `text`.
    // Simplifying turns newlines left in the last line into spaces.
    lines.append(text.mid(line.textStart(), isLast ? -1 : line.textLength()).simplified());
    if (isLast) break;
  }
  layout.endLayout();
  return lines;
}

}  // namespace

FittedText FittedText::fit(const QString& text, QFont font, const Limits& limits) {
  // The font should be sized in pixels. One sized in points reports -1, and then only that size is
  // tried.
  const double smallestSize = std::max(font.pixelSize() * limits.minimumScaleFactor, 1.0);
  for (;; font.setPixelSize(font.pixelSize() - 1)) {
    FittedText fitted{font, breakLines(text, font, limits)};
    const QFontMetricsF metrics(font);
    const auto isTooWide = [&](const QString& line) {
      return metrics.horizontalAdvance(line) > limits.size.width();
    };
    if (fitted.height() <= limits.size.height() && std::ranges::none_of(fitted.lines, isTooWide))
      return fitted;
    // From 20 pixels with a factor of 0.6, the last size tried is 12.
    if (font.pixelSize() - 1 < smallestSize) {
      for (QString& line : fitted.lines) line = metrics.elidedText(line, Qt::ElideRight, limits.size.width());
      return fitted;
    }
  }
}

double FittedText::height() const {
  return lines.size() * QFontMetricsF(font).height();
}

void FittedText::draw(QPainter& painter, const QRectF& box, const QColor& color) const {
  const double lineHeight = QFontMetricsF(font).height();
  painter.setFont(font);
  painter.setPen(color);
  // Only the position and width of `box` count; lines may run past its bottom.
  QRectF lineBox(box.x(), box.y(), box.width(), lineHeight);
  for (const QString& line : lines) {
    painter.drawText(lineBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, line);
    lineBox.translate(0, lineHeight);
  }
}

}  // namespace tavoro::app_core
