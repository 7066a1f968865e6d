#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/system_version.h"

namespace tavoro::foundation {

/// Without trailing zeros: "14", "14.2", "14.0.1".
std::string osString(const platform::OperatingSystemVersion& version);

/// Reads the first three numbers between the dots; missing ones are 0. Nothing when one is not an integer.
std::optional<platform::OperatingSystemVersion> osVersion(std::string_view osString);

}  // namespace tavoro::foundation
