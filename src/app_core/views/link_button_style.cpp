#include "app_core/views/link_button_style.h"

#include "theme/context_color.h"
#include "theme/typography.h"

namespace tavoro::app_core {

theme::ButtonBody LinkButtonStyle::makeBody(theme::ButtonConfiguration configuration) const {
  using namespace theme::AppTheme;
  Style style = Style::link;
  if (configuration.isHovered) style.insert(Style::hovered);
  if (configuration.isPressed) style.insert(Style::active);
  return {.foreground = theme::color(Context::text, style),
          .font = theme::themeFont({Typography::body, true})};
}

}  // namespace tavoro::app_core
