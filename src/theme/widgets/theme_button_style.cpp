/*
 * Works out the look of the standard filled button from its two settings and the state that
 * StyledButton passes in.
 */
#include "theme/widgets/theme_button_style.h"

#include "theme/context_color.h"
#include "theme/metrics.h"
#include "theme/typography.h"

namespace tavoro::theme {

ButtonBody ThemeButtonStyle::makeBody(ButtonConfiguration configuration) const {
  using Roles = AppTheme::Style;
  Roles fill = Roles::interactive;
  // The roles add up instead of replacing each other: a secondary button pressed under the pointer
  // asks for interactive, weak, active and hovered together.
  if (style == Style::secondary) fill.insert(Roles::weak);
  if (configuration.isPressed) fill.insert(Roles::active);
  if (configuration.isHovered) fill.insert(Roles::hovered);
  const bool isSmall = padding == Padding::small;
  // Being disabled changes the text alone; the fill does not look at isEnabled.
  return {.foreground = color(AppTheme::Context::text, configuration.isEnabled ? Roles() : Roles::hint),
          .font = themeFont({AppTheme::Typography::body, true}),
          .verticalPadding = isSmall ? themeSpacing8 : themeSpacing12,
          .horizontalPadding = isSmall ? themeSpacing16 : themeSpacing24,
          .background = color(AppTheme::Context::background, fill),
          .cornerRadius = themeRadius8};
}

}  // namespace tavoro::theme
