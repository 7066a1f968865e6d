/*
 * Recolours, resizes and greys images, and wraps them for use inside text. The overloads funnel
 * into one worker each: theme styles become a dynamic colour before tinting, and whole-number
 * sizes become an `IconSize` before resizing. The attachment function chains the two, tinting
 * first and resizing after.
 */
#include "theme/widgets/image_styling.h"

#include <QFontMetricsF>
#include <cmath>

#include "foundation/views/colors.h"
#include "platform/ui/drawing.h"
#include "theme/context_color.h"

namespace tavoro::theme {

using platform::Image;

QLinearGradient gradient(AppTheme::Context context, AppTheme::Style starting, AppTheme::Style ending) {
  // In object mode the coordinates are fractions of the filled shape, so 0 to 1 spans its full
  // width.
  QLinearGradient result(0, 0, 1, 0);
  result.setCoordinateMode(QGradient::ObjectMode);
  result.setStops(
      {{0, platform::toQColor(color(context, starting))}, {1, platform::toQColor(color(context, ending))}});
  return result;
}

Image colored(const Image& image, const platform::DynamicColor& color) {
  Image result;
  // The colour must be resolved inside the callback, where the dark appearance applies; `result`
  // carries the image out.
  const foundation::DarkAppearance dark([&] { result = image.tinted(color.resolved()); });
  return result;
}

Image colored(const Image& image, AppTheme::Context context, AppTheme::Style style) {
  return colored(image, color(context, style));
}

Image resize(const Image& image, AppTheme::IconSize size) {
  if (!size.size) return image;
  return image.resized({std::trunc(size.size->width), std::trunc(size.size->height)});
}

Image resize(const Image& image, int newWidth, int newHeight) {
  return resize(image, AppTheme::IconSize::rect(newWidth, newHeight));
}

Image resizeWhilePreservingRatio(const Image& image, std::optional<double> newWidth,
                                 std::optional<double> newHeight) {
  if (!newWidth && !newHeight) return image;
  const auto [width, height] = image.size();
  // Scales the missing side by the given one: 200 by 100 with a new width of 50 becomes 50 by 25.
  // With both sides given, the ratio is not kept.
  return image.resized({newWidth ? *newWidth : width * (*newHeight / height),
                        newHeight ? *newHeight : height * (*newWidth / width)});
}

std::optional<Image> grayOut(const Image& image) {
  if (image.isEmpty()) return std::nullopt;
  Image gray = image.mapped([](const QImage& bitmap) {
    QImage result = bitmap.convertToFormat(QImage::Format_Grayscale8);
    // The greyscale format has no transparency, so the source's alpha is put back; otherwise clear
    // areas would turn opaque.
    result.setAlphaChannel(bitmap.convertToFormat(QImage::Format_Alpha8));
    return result;
  });
  gray.isTemplate = false;
  return gray;
}

std::optional<QImage> cgImage(const Image& image) {
  if (image.isEmpty()) return std::nullopt;
  return image.bitmap();
}

platform::AttributedString asAttachment(const Image& image, const AttachmentOptions& options) {
  platform::TextAttachment attachment{
      resize(options.style ? colored(image, options.context, *options.style) : image, options.size)};
  if (options.centeredVerticallyForFont) {
    const auto [width, height] = attachment.image.size();
    const double capHeight = QFontMetricsF(*options.centeredVerticallyForFont).capHeight();
    // Centres the image on the capitals: cap height 10 and image height 16 give -6 / 2 = -3, so it
    // spans -3 to 13 around the middle, 5.
    attachment.bounds = {0, std::nearbyint(capHeight - height) / 2, width, height};
  }
  return platform::AttributedString(std::move(attachment));
}

}  // namespace tavoro::theme
