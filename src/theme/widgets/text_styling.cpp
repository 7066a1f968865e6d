/*
 * Makes fonts of a fixed size, attributed strings and the look of text fields. Both styled
 * overloads end in the one for a single string, whose options default to themeFont. A text field
 * gets its colours from a callback that runs again with the display settings, while its font,
 * alignment and margins are set once.
 */
#include "theme/widgets/text_styling.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "logging/logger.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"

namespace tavoro::theme {
namespace {

using AppTheme::Context;
using AppTheme::Style;
using platform::AttributedString;

constexpr logging::Logger log("TavoroVPN.Theme.logger");

// Changes one role in a copy of the palette and sets it back, so successive calls for different
// roles add up.
void setColor(QWidget& view, QPalette::ColorRole role, Context context, Style style) {
  QPalette palette = view.palette();
  palette.setColor(role, platform::toQColor(color(context, style)));
  view.setPalette(palette);
}

}  // namespace

QFont themeFont(AppTheme::FontSize size, bool bold) {
  return themeFont(rawValue(size), bold);
}

QFont themeFont(double literalSize, bool bold) {
  QFont font =
      platform::systemFont(literalSize, bold ? platform::FontWeight::bold : platform::FontWeight::regular);
  // Whole sizes need no correction, and NaN and infinity leave here before they reach the
  // arithmetic below.
  if (!std::isfinite(literalSize) || literalSize == std::round(literalSize)) return font;
  // Qt's pixels, which are points here, come whole. A fraction is kept in Qt's points of 1/72 inch instead,
  // at the resolution that widgets are drawn at, though Qt still lays the text out at a whole pixel.
  const double size = std::clamp(literalSize, 1.0, 4096.0);
  // The spacing belongs to the font's whole pixel size and is scaled to the real one: 13.5 on a
  // font of 14 pixels multiplies it by about 0.96. This has to come before setPointSizeF, after
  // which pixelSize returns -1.
  font.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * size / font.pixelSize());
  const QScreen* screen = QGuiApplication::primaryScreen();
  // At 96 dots per inch a size of 13.5 becomes 10.125 points, which Qt turns back into 13.5
  // pixels. The same 96 is assumed when there is no screen.
  font.setPointSizeF(size * 72 / (screen != nullptr ? screen->logicalDotsPerInchY() : 96));
  return font;
}

AttributedString styled(const QString& text, Style style, const TextOptions& options) {
  // The style is this function's own copy. Hovering matters to the colour lookup alone, so it has
  // no effect when a textColor is given.
  if (options.hover) style.insert(Style::hovered);
  return AttributedString(
      text, {.foregroundColor = options.textColor ? *options.textColor : color(options.context, style),
             .font = options.font,
             .backgroundColor = platform::DynamicColor(),
             .lineBreakMode = options.lineBreakMode,
             .alignment = options.alignment});
}

AttributedString styled(const QStringList& texts, Style style, const TextOptions& options) {
  // The pieces are joined without a separator; any space between them must be part of the texts.
  return styled(texts.join(QString()), style, options);
}

AttributedString joined(std::span<const AttributedString> texts) {
  AttributedString result;
  for (const AttributedString& text : texts) result += text;
  return result;
}

AttributedString lineSeparator(int count) {
  return AttributedString(QString(std::max(count, 0), '\n'));
}

void style(QLineEdit& field, const std::optional<QString>& placeholder, const QFont& font,
           Qt::Alignment alignment) {
  platform::followDisplaySettings(field, "field", [&field] {
    setColor(field, QPalette::Text, Context::text, Style::normal);
    setColor(field, QPalette::Base, Context::background, Style::weak);
    // Qt derives the outline from this one.
    setColor(field, QPalette::Window, Context::border, Style::weak);
    setColor(field, QPalette::PlaceholderText, Context::text, Style::hint);
  });
  field.setFont(font);
  field.setAlignment(alignment);
  // Qt's frame leaves the text touching it.
  const int inset = platform::wholePoints(themeSpacing4);
  // The sides get the full inset and the top and bottom half of it, rounded down: an inset of 5
  // gives 2.
  field.setTextMargins(inset, inset / 2, inset, inset / 2);
  if (placeholder) field.setPlaceholderText(*placeholder);
}

Style customStyle(const QLineEdit& /*field*/, Context context) {
  if (context == Context::background || context == Context::border) return Style::weak;
  // An unexpected context is reported, and if that returns, the field falls back to the normal
  // style.
  if (context != Context::text) log.assertionFailure("Context not handled: {}", rawValue(context));
  return Style::normal;
}

}  // namespace tavoro::theme
