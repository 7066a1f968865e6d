/*
 * Applies the theme's fonts, colours, sizes, clips and borders to widgets that exist already, and
 * makes plain views out of shapes. Fonts and the colours of text and icons are set in callbacks
 * given to followDisplaySettings, whereas backgrounds and borders look their colours up while
 * painting. themeBorder builds on clipRectangle, and the borders and stroked shapes share one pen
 * setup and one test for a visible width.
 */
#include "theme/widgets/modifiers.h"

#include <cmath>

#include "platform/system/system_version.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"

namespace tavoro::theme {
namespace {

using AppTheme::Context;
using platform::toQColor;
using platform::wholePoints;

/// Qt would draw a hairline for a width of 0.
bool isVisibleWidth(double lineWidth) {
  // The comparison already turns away NaN and negative widths; isfinite is there for infinity.
  return lineWidth > 0 && std::isfinite(lineWidth);
}

QPen solidPen(const platform::DynamicColor& color, double lineWidth) {
  QPen pen(toQColor(color), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

void paintBorder(QPainter& painter, const QRectF& bounds, const Border& border) {
  QPen pen = solidPen(color(Context::border, border.style), border.lineWidth);
  const double inset = border.dashed ? 1 : 0;
  if (border.dashed) {
    // Qt measures dashes in line widths.
    const double dash = themeSpacing8 / border.lineWidth;
    // Dividing by the line width keeps the dashes equally long for any border: a spacing of 8 with
    // a width of 2 gives a pattern of 4 and 4. The width cannot be 0 here, because themeBorder
    // returns before it adds the overlay.
    pen.setDashPattern({dash, dash});
    // Square caps add half a line width to both ends of a dash, so at a width of 2 a dash of 8 is
    // drawn 10 long and the gap shrinks to 6.
    pen.setCapStyle(Qt::SquareCap);
  }
  painter.strokePath(platform::roundedRectangle(bounds.adjusted(inset, inset, -inset, -inset),
                                                rawValue(border.cornerRadius)),
                     pen);
}

}  // namespace

void font(QWidget& view, AppTheme::Typography typography) {
  // The typography is captured and not the finished font, so that each run of the callback works
  // the font out anew.
  platform::followDisplaySettings(
      view, "font", [&view, typography] { view.setFont(platform::toQFont(themeFont(typography))); });
}

void styled(QLabel& text, AppTheme::Style style) {
  // Inside a button a label would take the button's role.
  text.setForegroundRole(QPalette::WindowText);
  platform::followDisplaySettings(text, "color", [&text, style] {
    // Starting from the label's present palette keeps the roles that are not set here.
    QPalette palette = text.palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text})
      palette.setColor(role, toQColor(color(Context::text, style)));
    text.setPalette(palette);
  });
}

void styled(platform::ImageView& image, AppTheme::Style style) {
  platform::followDisplaySettings(image, "color",
                                  [&image, style] { image.setForegroundColor(color(Context::icon, style)); });
}

void frame(QWidget& view, AppTheme::IconSize size) {
  // An icon size that holds no size leaves the view's present limits alone.
  if (size.size) frame(view, *size.size);
}

void frame(QWidget& view, platform::Size size) {
  view.setFixedSize(wholePoints(size.width), wholePoints(size.height));
}

void themeFrame(QWidget& view, const FrameLimits& limits) {
  // The limits are independent, and an unset one keeps the bound that the widget has.
  if (limits.minWidth) view.setMinimumWidth(wholePoints(rawValue(*limits.minWidth)));
  if (limits.maxWidth) view.setMaximumWidth(wholePoints(rawValue(*limits.maxWidth)));
  if (limits.minHeight) view.setMinimumHeight(wholePoints(rawValue(*limits.minHeight)));
  if (limits.maxHeight) view.setMaximumHeight(wholePoints(rawValue(*limits.maxHeight)));
}

void background(QWidget& view, AppTheme::Style style) {
  platform::addBackground(view, [style](QPainter& painter, const QRectF& bounds) {
    painter.fillRect(bounds, toQColor(color(Context::background, style)));
  });
}

void clipRectangle(QWidget& view, AppTheme::CornerRadius cornerRadius) {
  platform::clipToShape(view, [cornerRadius](const QRectF& bounds) {
    return platform::roundedRectangle(bounds, rawValue(cornerRadius));
  });
}

void themeBorder(QWidget& view, const Border& border) {
  // The clip comes before the width check, so a border of width 0 still rounds the corners.
  clipRectangle(view, border.cornerRadius);
  if (!isVisibleWidth(border.lineWidth)) return;
  // A stroke is centred on its path, so half of it falls outside the bounds: 0.5 for a width of 1.
  // That half is passed along with the overlay.
  platform::addOverlay(
      view, [border](QPainter& painter, const QRectF& bounds) { paintBorder(painter, bounds, border); },
      border.lineWidth / 2);
}

void linkPointer(QWidget& view) {
  if (platform::isSystemVersionAtLeast({15})) view.setCursor(Qt::PointingHandCursor);
}

void hidingScrollBackground(QAbstractScrollArea& view) {
  QPalette palette = view.viewport()->palette();
  // The viewport is asked for its own background role, since that role decides which palette entry
  // it is filled with.
  palette.setColor(view.viewport()->backgroundRole(), Qt::transparent);
  view.viewport()->setPalette(palette);
  view.viewport()->setAutoFillBackground(false);
}

std::unique_ptr<QWidget> style(platform::Shape shape, platform::DynamicColor withStroke, double lineWidth,
                               platform::DynamicColor fill) {
  auto view = std::make_unique<QWidget>();
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  const bool isStroked = isVisibleWidth(lineWidth);
  // The captures are copies, because painting happens after this call's arguments are gone.
  const auto paint = [=, shape = std::move(shape)](QPainter& painter, const QRectF& bounds) {
    const QPainterPath path = shape(bounds);
    // The fill goes first; the other way round it would cover the inner half of the stroke.
    painter.fillPath(path, toQColor(fill));
    if (isStroked) painter.strokePath(path, solidPen(withStroke, lineWidth));
  };
  platform::addOverlay(*view, paint, isStroked ? lineWidth : 0);
  return view;
}

}  // namespace tavoro::theme
