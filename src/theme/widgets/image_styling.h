#pragma once

#include <QLinearGradient>
#include <optional>

#include "platform/ui/attributed_string.h"
#include "platform/ui/image.h"
#include "theme/app_theme.h"
#include "theme/metrics.h"

namespace tavoro::theme {

/// From the leading edge to the trailing one of whatever it fills.
QLinearGradient gradient(AppTheme::Context context, AppTheme::Style starting, AppTheme::Style ending);

/// The image's shape in one colour. A dynamic colour gives its dark variant, whatever the appearance.
platform::Image colored(const platform::Image& image, const platform::DynamicColor& color);
platform::Image colored(const platform::Image& image, AppTheme::Context context, AppTheme::Style style);

// A size that no bitmap can have (zero, negative, not finite, huge) gives the image back as it is.

/// Fractions of a point are dropped.
platform::Image resize(const platform::Image& image, AppTheme::IconSize size);
platform::Image resize(const platform::Image& image, int newWidth, int newHeight);
platform::Image resizeWhilePreservingRatio(const platform::Image& image, std::optional<double> newWidth,
                                           std::optional<double> newHeight);

/// Nothing for an empty image.
std::optional<platform::Image> grayOut(const platform::Image& image);
std::optional<QImage> cgImage(const platform::Image& image);

struct AttachmentOptions {
  AppTheme::Context context = AppTheme::Context::icon;
  /// Without one the image keeps its own colours.
  std::optional<AppTheme::Style> style;
  AppTheme::IconSize size = AppTheme::IconSize::default_;
  std::optional<QFont> centeredVerticallyForFont;
};

platform::AttributedString asAttachment(const platform::Image& image, const AttachmentOptions& options = {});

}  // namespace tavoro::theme
