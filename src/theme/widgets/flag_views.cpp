/*
 * Draws a computed flag layout with images loaded once, in the constructor. Each image is cropped
 * to its frame's proportions in a light and a dark variant. Layout lengths stay at the standard
 * text size; the size hint and the painters apply the text scale when they run. The curve is
 * painted as a separate background, because it reaches outside the widget, where the widget's own
 * painting is clipped.
 */
#include "theme/widgets/flag_views.h"

#include "platform/graphics/appearance.h"
#include "platform/ui/decoration.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"
#include "theme/widgets/images.h"

namespace tavoro::theme {
namespace {

using platform::textScale;

/// The middle of `bitmap`, as large as it can be in the proportions of `frame`.
QImage cropped(const QImage& bitmap, const platform::Size& frame) {
  // The largest rectangle of the frame's shape that fits the bitmap. A 120 by 90 bitmap for a 30
  // by 20 frame keeps 120 by 80, losing 5 rows at the top and 5 at the bottom.
  QRectF kept({}, QSizeF(frame.width, frame.height).scaled(bitmap.size(), Qt::KeepAspectRatio));
  kept.moveCenter(QRectF(bitmap.rect()).center());
  return bitmap.copy(kept.toRect());
}

/// The picture's image, to fill its frame without being stretched.
platform::Image imageOf(const FlagLayout::Picture& picture) {
  using platform::Appearance;
  const auto image = loadImage(themeResourceBundle(), picture.imageName);
  if (!image) return {};
  // The scope must be in force while `bitmap()` runs, since it decides which variant comes back.
  const auto bitmapIn = [&image](Appearance appearance) -> const QImage& {
    const platform::DrawingAppearanceScope scope(appearance);
    return image->bitmap();
  };
  const platform::Size frame{picture.frame.width, picture.frame.height};
  const QImage& lightSource = bitmapIn(Appearance::aqua);
  const QImage& darkSource = bitmapIn(Appearance::darkAqua);
  const QImage light = cropped(lightSource, frame);
  // Equal cache keys mean both appearances share one bitmap, so the crop is reused.
  const QImage dark = darkSource.cacheKey() == lightSource.cacheKey() ? light : cropped(darkSource, frame);
  // Measured before cropping: 64 pixels over 32 points gives 2, so a crop 60 pixels wide counts as
  // 30 points.
  const double pixelsPerPoint = lightSource.width() / image->size().width;
  return {light, dark, {light.width() / pixelsPerPoint, light.height() / pixelsPerPoint}};
}

void stroke(QPainter& painter, const FlagLayout::Line& line, const platform::DynamicColor& color,
            Qt::PenCapStyle cap) {
  const double diameter = 2 * line.radius;
  QPainterPath path({line.start.x, line.start.y});
  // `arcTo` first draws a straight line to the arc's start, which makes the vertical part. From
  // 180 degrees, a sweep of 90 runs counter-clockwise from the circle's leftmost point to its
  // lowest.
  path.arcTo(line.start.x, line.end.y - diameter, diameter, diameter, 180, 90);
  path.lineTo(line.end.x, line.end.y);
  painter.strokePath(
      path, QPen(platform::toQColor(color), FlagLayout::Line::width, Qt::SolidLine, cap, Qt::MiterJoin));
}

}  // namespace

// `image_` is read from `layout_`, so `layout_` must stay declared before it; the parameter has
// been moved from by then.
FlagView::FlagView(std::string_view regionCode, FlagLayout layout)
    : regionCode_(regionCode), layout_(std::move(layout)), image_(imageOf(layout_.flag)) {
  if (layout_.entryFlag) entryImage_ = imageOf(*layout_.entryFlag);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  platform::followDisplaySettings(*this, "flag");
  if (!layout_.curve) return;
  // Copies the curve, so the painter does not depend on this object's members.
  const auto paintCurve = [curve = *layout_.curve](QPainter& painter, const QRectF& /*bounds*/) {
    painter.scale(textScale(), textScale());
    stroke(painter, curve, BastionFlagView::flagCurveColor(), Qt::RoundCap);
  };
  // With the curve starting at -3 this is 2 + 3 = 5; the line's outer edge lies 4 points out, as
  // half the pen's width adds 1.
  platform::addBackground(*this, paintCurve, FlagLayout::Line::width - layout_.curve->start.x);
}

double FlagView::firstTextBaseline() const {
  return layout_.firstTextBaseline * textScale();
}

QSize FlagView::sizeHint() const {
  return {platform::wholePoints(layout_.size.width * textScale()),
          platform::wholePoints(layout_.size.height * textScale())};
}

void FlagView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(textScale(), textScale());
  // The order makes the overlap: the exit flag comes last and covers the entry flag and part of
  // the shadow.
  if (const auto& entry = layout_.entryFlag)
    entryImage_.draw(painter, platform::toQRectF(entry->frame), entry->cornerRadius);
  if (layout_.shadow) stroke(painter, *layout_.shadow, BastionFlagView::flagShadowColor, Qt::FlatCap);
  image_.draw(painter, platform::toQRectF(layout_.flag.frame), layout_.flag.cornerRadius);
}

platform::DynamicColor BastionFlagView::flagCurveColor() {
  return color(AppTheme::Context::text, AppTheme::Style::hint);
}

}  // namespace tavoro::theme
