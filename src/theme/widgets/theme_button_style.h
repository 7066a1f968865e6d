#pragma once

#include "theme/widgets/styled_button.h"

namespace tavoro::theme {

/// The standard filled button: `StyledButton("Connect", ThemeButtonStyle{})`.
struct ThemeButtonStyle {
  enum class Padding { small, medium };
  enum class Style { primary, secondary };

  ButtonBody makeBody(ButtonConfiguration configuration) const;

  Padding padding = Padding::medium;
  Style style = Style::primary;
};

}  // namespace tavoro::theme
