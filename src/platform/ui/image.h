#pragma once

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace tavoro::platform {

/// A picture with a size in points and a bitmap for each appearance. Cheap to copy; empty by default.
class Image {
 public:
  Image() = default;
  Image(QImage light, QImage dark, Size size);

  /// From files of `scale` pixels to the point. Nothing when one can't be read.
  static std::optional<Image> load(const std::filesystem::path& light, const std::filesystem::path& dark,
                                   double scale);

  bool isEmpty() const { return light_.isNull(); }
  Size size() const { return size_; }

  /// The one for the current drawing appearance.
  const QImage& bitmap() const;

  /// The image with `change` applied to each bitmap.
  Image mapped(const std::function<QImage(const QImage&)>& change) const;

  /// Stretched to `size`; unchanged when that is not positive or too large for a bitmap.
  Image resized(Size size) const;

  /// `color` wherever the image is opaque.
  Image tinted(const DynamicColor& color) const;

  /// Stretches the image over `frame`.
  void draw(QPainter& painter, const QRectF& frame, double cornerRadius = 0) const;

  /// Only its shape matters: a view draws it in its foreground colour.
  bool isTemplate = false;

 private:
  QImage light_;
  QImage dark_;
  Size size_;
};

}  // namespace tavoro::platform
