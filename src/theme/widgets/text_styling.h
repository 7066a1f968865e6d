#pragma once

#include <QLineEdit>
#include <QStringList>
#include <optional>
#include <span>

#include "platform/ui/attributed_string.h"
#include "theme/app_theme.h"
#include "theme/metrics.h"

namespace tavoro::theme {

// The system font at a size that ignores the user's text size. A literal size keeps its fraction.
QFont themeFont(AppTheme::FontSize size = AppTheme::FontSize::paragraph, bool bold = false);
QFont themeFont(double literalSize, bool bold = false);

struct TextOptions {
  AppTheme::Context context = AppTheme::Context::text;
  QFont font = themeFont();
  /// Adds `hovered` to the style.
  bool hover = false;
  Qt::Alignment alignment = Qt::AlignHCenter;
  std::optional<platform::LineBreakMode> lineBreakMode;
  /// Takes the place of the style's colour.
  std::optional<platform::DynamicColor> textColor;
};

platform::AttributedString styled(const QString& text, AppTheme::Style style = AppTheme::Style::normal,
                                  const TextOptions& options = {});
platform::AttributedString styled(const QStringList& texts, AppTheme::Style style = AppTheme::Style::normal,
                                  const TextOptions& options = {});

platform::AttributedString joined(std::span<const platform::AttributedString> texts);

/// Empty for a count that is not positive.
platform::AttributedString lineSeparator(int count);

/// The standard look of a text field, which then follows the appearance. Without a placeholder the field
/// keeps the one that it has.
void style(QLineEdit& field, const std::optional<QString>& placeholder = std::nullopt,
           const QFont& font = themeFont(), Qt::Alignment alignment = Qt::AlignLeading);

/// The style that a text field uses in `context`; see custom_style_context.h.
AppTheme::Style customStyle(const QLineEdit& field, AppTheme::Context context);

}  // namespace tavoro::theme
