#include "theme/widgets/application_palette.h"

#include <QApplication>

#include "platform/graphics/appearance.h"
#include "platform/notifications/notification_center.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"
#include "theme/context_color.h"

namespace tavoro::theme {
namespace {

using AppTheme::Context;
using AppTheme::Style;

struct Role {
  QPalette::ColorRole role;
  Context context;
  Style style;
};

// What Qt's roles are for, told in the theme's words: a field is a weak background, as a styled text field's,
// and a button is a secondary one.
constexpr Role roles[] = {
    {QPalette::Window, Context::background, Style::normal},
    {QPalette::WindowText, Context::text, Style::normal},
    {QPalette::Base, Context::background, Style::weak},
    {QPalette::AlternateBase, Context::background, Style::strong},
    {QPalette::Text, Context::text, Style::normal},
    {QPalette::PlaceholderText, Context::text, Style::hint},
    {QPalette::Button, Context::background, Style::interactive + Style::weak},
    {QPalette::ButtonText, Context::text, Style::normal},
    {QPalette::BrightText, Context::text, Style::inverted},
    {QPalette::Highlight, Context::background, Style::interactive},
    {QPalette::HighlightedText, Context::text, Style::normal},
    {QPalette::Link, Context::text, Style::link},
    {QPalette::LinkVisited, Context::text, Style::link},
    {QPalette::ToolTipBase, Context::background, Style::strong},
    {QPalette::ToolTipText, Context::text, Style::normal},
    {QPalette::Light, Context::background, Style::weak},
    {QPalette::Midlight, Context::background, Style::weak},
    {QPalette::Mid, Context::border, Style::weak},
    {QPalette::Dark, Context::border, Style::normal},
};

constexpr Role disabledRoles[] = {
    {QPalette::WindowText, Context::text, Style::disabled},
    {QPalette::Text, Context::text, Style::disabled},
    {QPalette::ButtonText, Context::text, Style::disabled},
    {QPalette::Base, Context::field, Style::disabled},
};

}  // namespace

QPalette themePalette() {
  QPalette palette;
  for (const auto& [role, context, style] : roles)
    palette.setColor(role, platform::toQColor(color(context, style)));
  for (const auto& [role, context, style] : disabledRoles)
    palette.setColor(QPalette::Disabled, role, platform::toQColor(color(context, style)));
  return palette;
}

void useThemePalette() {
  QObject& application = *QCoreApplication::instance();
  constexpr auto name = "themePalette";
  if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) return;
  QApplication::setPalette(themePalette());
  auto observation = platform::NotificationCenter::default_().addObserver(
      platform::displaySettingsDidChange,
      [](const platform::Notification&) { QApplication::setPalette(themePalette()); });
  platform::keepWith(application, std::move(observation)).setObjectName(name);
}

}  // namespace tavoro::theme
