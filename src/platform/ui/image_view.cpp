/*
 * Paints an image stretched over the widget's rectangle and asks the layout for the image's own
 * size, rounded to whole points. A new image affects both the size hint and the pixels, a new
 * colour just the pixels, so each setter invalidates only that much.
 */
#include "platform/ui/image_view.h"

#include "platform/ui/drawing.h"
#include "platform/ui/view.h"

namespace tavoro::platform {

ImageView::ImageView(Image image) : image_(std::move(image)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followDisplaySettings(*this, "image");
}

void ImageView::setImage(Image image) {
  image_ = std::move(image);
  updateGeometry();
  update();
}

void ImageView::setForegroundColor(const DynamicColor& color) {
  foregroundColor_ = color;
  update();
}

QSize ImageView::sizeHint() const {
  return {wholePoints(image_.size().width), wholePoints(image_.size().height)};
}

void ImageView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Maps x to width - x: in a view 100 points wide, what was at 10 lands at 90, so the mirrored
  // image still covers the same rectangle.
  if (flipsForRightToLeft_ && isRightToLeft()) painter.setTransform(QTransform(-1, 0, 0, 1, width(), 0));
  if (!foregroundColor_ && !image_.isTemplate) return image_.draw(painter, rect());
  const DynamicColor textColor = Color::fromRGB(palette().color(foregroundRole()).rgb());
  image_.tinted(foregroundColor_.value_or(textColor)).draw(painter, rect());
}

}  // namespace tavoro::platform
