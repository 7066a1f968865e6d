#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <memory>
#include <optional>

#include "platform/ui/decoration.h"
#include "platform/ui/image_view.h"
#include "theme/app_theme.h"
#include "theme/metrics.h"
#include "theme/typography.h"

// The theme's look for any widget. What they apply follows the appearance and the user's text size.
namespace tavoro::theme {

/// For `view` and the children that have no font of their own.
void font(QWidget& view, AppTheme::Typography typography = AppTheme::Typography::default_);

void styled(QLabel& text, AppTheme::Style style = AppTheme::Style::normal);

/// Draws the image as a template.
void styled(platform::ImageView& image, AppTheme::Style style = AppTheme::Style::normal);

void frame(QWidget& view, AppTheme::IconSize size);
void frame(QWidget& view, platform::Size size);

struct FrameLimits {
  std::optional<AppTheme::MacAppLayout> minWidth;
  std::optional<AppTheme::MacAppLayout> maxWidth;
  std::optional<AppTheme::MacAppLayout> minHeight;
  std::optional<AppTheme::MacAppLayout> maxHeight;
};

void themeFrame(QWidget& view, const FrameLimits& limits);

void background(QWidget& view, AppTheme::Style style);
void clipRectangle(QWidget& view, AppTheme::CornerRadius cornerRadius);

struct Border {
  AppTheme::Style style = AppTheme::Style::weak;
  bool dashed = false;
  double lineWidth = 1;
  AppTheme::CornerRadius cornerRadius = AppTheme::CornerRadius::radius8;
};

/// Clips `view` and draws the border astride its edge; a dashed one lies a point further in.
void themeBorder(QWidget& view, const Border& border);

/// The pointing hand, from system version 15.
void linkPointer(QWidget& view);

void hidingScrollBackground(QAbstractScrollArea& view);

// Materials, to fill a shape with.
inline constexpr platform::DynamicColor translucentLight{0xFFFFFF, 0.55, 0x1E242D, 0.55};
inline constexpr platform::DynamicColor translucentStrong{0xFFFFFF, 0.88, 0x1E242D, 0.88};

/// A view of `shape`, filled and then stroked.
std::unique_ptr<QWidget> style(platform::Shape shape, platform::DynamicColor withStroke, double lineWidth,
                               platform::DynamicColor fill);

}  // namespace tavoro::theme
