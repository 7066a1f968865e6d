/*
 * Chooses the one colour for a context and a set of roles. color() asks baseColor(), which tries
 * the interactive role, then the signal roles, then the function for the context; inside each of
 * them the order of the tests is the priority of the roles. Most results come from the desktop
 * palette, and a few from the theme's own assets.
 */
#include "theme/context_color.h"

#include "theme/assets.h"
#include "theme/color_provider.h"

namespace tavoro::theme {
namespace {

using AppTheme::Context;
using AppTheme::Style;
using platform::DynamicColor;
using Palette = TavoroColorPalettemacOS;

// The provider resolves the role for the application's present appearance, so the result does not
// follow a later change.
DynamicColor paletteColor(DesktopRole role) {
  return ColorProvider.color(role);
}

/// Hovering beats pressing.
DynamicColor byState(Style style, DesktopRole resting, DesktopRole hovered, DesktopRole active) {
  if (style.contains(Style::hovered)) return paletteColor(hovered);
  return paletteColor(style.contains(Style::active) ? active : resting);
}

DynamicColor interactiveColor(Style style) {
  if (style.contains(Style::weak)) {
    // Disabled replaces just the resting colour: weak, disabled and hovered together still give
    // InteractionWeakHover.
    return byState(style,
                   style.contains(Style::disabled) ? &Palette::TextDisabled : &Palette::InteractionWeak,
                   &Palette::InteractionWeakHover, &Palette::InteractionWeakActive);
  }
  // Tested after weak, so link gives the link colours, but link with weak gives the weak
  // interaction colours.
  if (style.contains(Style::hint))
    return byState(style, &Palette::LinkNorm, &Palette::LinkHover, &Palette::LinkActive);
  return byState(style, style.contains(Style::strong) ? &Palette::Primary : &Palette::InteractionNorm,
                 &Palette::InteractionNormHover, &Palette::InteractionNormActive);
}

std::optional<DynamicColor> signalColor(Style style) {
  struct Family {
    Style role;
    DesktopRole resting, hovered, active;
  };
  // The order is the priority: a style with both danger and warning gets the danger colours.
  static constexpr Family families[] = {
      {Style::danger, &Palette::SignalDanger, &Palette::SignalDangerHover, &Palette::SignalDangerActive},
      {Style::warning, &Palette::SignalWarning, &Palette::SignalWarningHover, &Palette::SignalWarningActive},
      {Style::success, &Palette::SignalSuccess, &Palette::SignalSuccessHover, &Palette::SignalSuccessActive},
      {Style::info, &Palette::SignalInfo, &Palette::SignalInfoHover, &Palette::SignalInfoActive},
  };
  for (const Family& family : families) {
    if (style.contains(family.role)) return byState(style, family.resting, family.hovered, family.active);
  }
  // Tells baseColor() that no signal role is present, so the context decides.
  return std::nullopt;
}

DynamicColor backgroundColor(Style style) {
  // Transparent comes first because it has hover and active colours of its own; below this point
  // an active role has no effect on a background.
  if (style.contains(Style::transparent)) {
    return byState(style, &Palette::InteractionDefault, &Palette::InteractionDefaultHover,
                   &Palette::InteractionDefaultActive);
  }
  if (style.contains(Style::inverted)) return paletteColor(&Palette::TextNorm);
  // Has to precede weak and strong, or a hovered background with either role would keep its
  // resting colour.
  if (style.contains(Style::hovered)) return paletteColor(&Palette::InteractionWeakHover);
  if (style.contains(Style::weak)) return Asset::vpnGraphiteBackgroundWeak.color();
  if (style.contains(Style::strong)) return paletteColor(&Palette::BackgroundStrong);
  return Asset::vpnGraphiteBackgroundNorm.color();
}

DynamicColor borderColor(Style style) {
  if (style.contains(Style::inverted)) return paletteColor(&Palette::TextNorm);
  return paletteColor(style.contains(Style::weak) ? &Palette::BorderWeak : &Palette::BorderNorm);
}

DynamicColor fieldColor(Style style) {
  if (style.contains(Style::hovered)) return paletteColor(&Palette::FieldHover);
  return paletteColor(style.contains(Style::disabled) ? &Palette::FieldDisabled : &Palette::FieldNorm);
}

// Serves both text and icon. Weak is tested before disabled, so an element with both roles gets
// the weak text colour.
DynamicColor foregroundColor(Style style) {
  if (style.contains(Style::primary)) return paletteColor(&Palette::White);
  if (style.contains(Style::weak)) return Asset::vpnGraphiteTextWeak.color();
  if (style.contains(Style::hint)) return paletteColor(&Palette::TextHint);
  if (style.contains(Style::disabled)) return paletteColor(&Palette::TextDisabled);
  if (style.contains(Style::inverted)) return paletteColor(&Palette::TextInvert);
  // Ordinary text is never pure white.
  if (ColorProvider.color(&Palette::TextNorm).withAlpha(1) == platform::Color::fromRGB(0xFFFFFF))
    return platform::Color::fromComponents(255, 255, 254);
  return Asset::vpnGraphiteTextNorm.color();
}

DynamicColor baseColor(Context context, Style style) {
  // Neither this test nor the next looks at the context, so a danger border and danger text share
  // one colour, and interactive with danger gives the interactive colours.
  if (style.contains(Style::interactive)) return interactiveColor(style);
  if (const auto signal = signalColor(style)) return *signal;
  if (context == Context::background) return backgroundColor(style);
  if (context == Context::border) return borderColor(style);
  if (context == Context::field) return fieldColor(style);
  return foregroundColor(style);
}

}  // namespace

DynamicColor color(Context context, Style style) {
  const DynamicColor base = baseColor(context, style);
  // Both roles are required, and the context must be text: a transparent, disabled icon keeps its
  // base colour.
  const bool isFaded = context == Context::text && style.contains(Style::transparent + Style::disabled);
  return isFaded ? base.withAlpha(0.5) : base;
}

}  // namespace tavoro::theme
