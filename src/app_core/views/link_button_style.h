#pragma once

#include "theme/widgets/styled_button.h"

namespace tavoro::app_core {

/// Makes a button read as a text link: `theme::StyledButton("Need help?", LinkButtonStyle{})`.
struct LinkButtonStyle {
  theme::ButtonBody makeBody(theme::ButtonConfiguration configuration) const;
};

}  // namespace tavoro::app_core
