#pragma once

#include "platform/graphics/color.h"

namespace tavoro::theme {

// The colour with its HSL lightness and saturation each lowered, by 0.05 and by 0.1. A dynamic colour is
// first resolved for the current drawing appearance.
platform::Color computedStrongVariant(const platform::DynamicColor& color);
platform::Color computedIntenseVariant(const platform::DynamicColor& color);

}  // namespace tavoro::theme
