/*
 * Fills a Qt palette from a table that pairs Qt's colour roles with theme colours, and installs it
 * for the whole application. Qt's palette holds fixed colours, so a change of the display settings
 * needs a new palette: an observer builds and sets one each time. That observer lives as a named
 * child of the application object, and the name also marks that the work is done.
 */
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

// One palette entry: the first two members say where the colour goes, the last two which theme
// colour it is.
struct Role {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  Context context;
  Style style;
};

constexpr auto all = QPalette::All;
constexpr auto disabled = QPalette::Disabled;

// What Qt's roles are for, told in the theme's words: a field is a weak background, as a styled text field's,
// and a button is a secondary one. The disabled group's come last, over what `all` gave it.
constexpr Role roles[] = {
    {all, QPalette::Window, Context::background, Style::normal},
    {all, QPalette::WindowText, Context::text, Style::normal},
    {all, QPalette::Base, Context::background, Style::weak},
    {all, QPalette::AlternateBase, Context::background, Style::strong},
    {all, QPalette::Text, Context::text, Style::normal},
    {all, QPalette::PlaceholderText, Context::text, Style::hint},
    {all, QPalette::Button, Context::background, Style::interactive + Style::weak},
    {all, QPalette::ButtonText, Context::text, Style::normal},
    {all, QPalette::BrightText, Context::text, Style::inverted},
    {all, QPalette::Highlight, Context::background, Style::interactive},
    {all, QPalette::HighlightedText, Context::text, Style::normal},
    {all, QPalette::Link, Context::text, Style::link},
    {all, QPalette::LinkVisited, Context::text, Style::link},
    {all, QPalette::ToolTipBase, Context::background, Style::strong},
    {all, QPalette::ToolTipText, Context::text, Style::normal},
    {all, QPalette::Light, Context::background, Style::weak},
    {all, QPalette::Midlight, Context::background, Style::weak},
    {all, QPalette::Mid, Context::border, Style::weak},
    {all, QPalette::Dark, Context::border, Style::normal},
    {disabled, QPalette::WindowText, Context::text, Style::disabled},
    {disabled, QPalette::Text, Context::text, Style::disabled},
    {disabled, QPalette::ButtonText, Context::text, Style::disabled},
    {disabled, QPalette::Base, Context::field, Style::disabled},
};

}  // namespace

QPalette themePalette() {
  QPalette palette;
  // Applied in table order. `WindowText` is first set for the active, inactive and disabled
  // groups, then replaced for the disabled one alone. Roles that the table lacks stay as the
  // default constructor left them.
  for (const auto& [group, role, context, style] : roles)
    palette.setColor(group, role, platform::toQColor(color(context, style)));
  return palette;
}

void useThemePalette() {
  // Dereferenced at once, so the application object must exist before the call.
  QObject& application = *QCoreApplication::instance();
  constexpr auto name = "themePalette";
  // Without this check a second call would add another observer, and each change would set the
  // palette twice.
  if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) return;
  QApplication::setPalette(themePalette());
  // The callback captures nothing and resolves the colours anew, so it cannot hold on to those of
  // an earlier appearance.
  auto observation = platform::NotificationCenter::default_().addObserver(
      platform::displaySettingsDidChange,
      [](const platform::Notification&) { QApplication::setPalette(themePalette()); });
  // The name must be the one searched for above, or later calls would not find the observer.
  platform::keepWith(application, std::move(observation)).setObjectName(name);
}

}  // namespace tavoro::theme
