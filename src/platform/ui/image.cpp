#include "platform/ui/image.h"

#include <QFile>
#include <algorithm>

#include "platform/ui/drawing.h"

namespace tavoro::platform {
namespace {

constexpr double longestBitmapSide = 8192;

bool isBitmapSize(const QSizeF& pixels) {
  return pixels.width() > 0 && pixels.height() > 0 && pixels.width() <= longestBitmapSide &&
         pixels.height() <= longestBitmapSide;
}

QImage stretched(const QImage& bitmap, const QSizeF& pixels) {
  return bitmap.scaled(pixels.toSize().expandedTo({1, 1}), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage filled(QImage bitmap, const QColor& color) {
  QPainter painter(&bitmap);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(bitmap.rect(), color);
  painter.end();
  return bitmap;
}

}  // namespace

Image::Image(QImage light, QImage dark, Size size) : size_(size) {
  const bool isOneBitmap = light.cacheKey() == dark.cacheKey();
  light_ = std::move(light).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  dark_ = isOneBitmap ? light_ : std::move(dark).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<Image> Image::load(const std::filesystem::path& light, const std::filesystem::path& dark,
                                 double scale) {
  const QImage lightBitmap(QFile::decodeName(light.c_str()), "PNG");
  const QImage darkBitmap = dark == light ? lightBitmap : QImage(QFile::decodeName(dark.c_str()), "PNG");
  if (lightBitmap.isNull() || darkBitmap.isNull()) return std::nullopt;
  return Image(lightBitmap, darkBitmap, {lightBitmap.width() / scale, lightBitmap.height() / scale});
}

const QImage& Image::bitmap() const {
  return isDark(currentDrawingAppearance()) ? dark_ : light_;
}

Image Image::mapped(const std::function<QImage(const QImage&)>& change) const {
  if (isEmpty()) return *this;
  const QImage light = change(light_);
  Image image(light, light_.cacheKey() == dark_.cacheKey() ? light : change(dark_), size_);
  image.isTemplate = isTemplate;
  return image;
}

Image Image::resized(Size size) const {
  // As sharp as the source, and enough for a dense screen.
  const QSizeF pixels = QSizeF(size.width, size.height) * std::clamp(light_.width() / size_.width, 2.0, 4.0);
  if (isEmpty() || !isBitmapSize(pixels)) return *this;
  Image image = mapped([&pixels](const QImage& bitmap) { return stretched(bitmap, pixels); });
  image.size_ = size;
  return image;
}

Image Image::tinted(const DynamicColor& color) const {
  if (isEmpty()) return *this;
  return {filled(light_, toQColor(color.light)), filled(dark_, toQColor(color.dark)), size_};
}

void Image::draw(QPainter& painter, const QRectF& frame, double cornerRadius) const {
  const QSizeF pixels = painter.deviceTransform().mapRect(frame).size();
  if (isEmpty() || !isBitmapSize(pixels)) return;
  // The painter's own scaling skips pixels when it shrinks by more than half.
  const QImage texture = stretched(bitmap(), pixels);
  QBrush brush(texture);
  brush.setTransform(QTransform::fromTranslate(frame.x(), frame.y())
                         .scale(frame.width() / texture.width(), frame.height() / texture.height()));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedRectangle(frame, cornerRadius), brush);
  painter.restore();
}

}  // namespace tavoro::platform
