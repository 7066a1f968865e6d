#pragma once

#include <string_view>

#include "platform/bundle/bundle.h"

namespace tavoro::platform {

/// A module's "<baseName>.bundle", from the first of these that has it: the main bundle's resources, the
/// libraries' own resources, the main bundle's folder. Stops the process when none has. Each call searches,
/// so a module keeps the result in a static.
Bundle findResourceBundle(std::string_view baseName);

}  // namespace tavoro::platform
