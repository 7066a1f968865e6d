#pragma once

#include <QWidget>
#include <optional>

#include "platform/ui/image.h"

namespace tavoro::platform {

/// Stretches an image over itself, and asks for the image's own size. Without an accessible name it is
/// decorative.
class ImageView : public QWidget {
 public:
  explicit ImageView(Image image = {});

  const Image& image() const { return image_; }
  void setImage(Image image);

  /// Draws the image as a template in this colour. Without one, a template image has the colour of text.
  void setForegroundColor(const DynamicColor& color);

  void setFlipsForRightToLeft(bool flips) { flipsForRightToLeft_ = flips; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Image image_;
  std::optional<DynamicColor> foregroundColor_;
  bool flipsForRightToLeft_ = false;
};

}  // namespace tavoro::platform
