#pragma once

#include <string>

#include "platform/bundle/bundle.h"

namespace tavoro::api {

/// The module's resources, found on first use and kept. Stops the process when they are not installed.
const platform::Bundle& servicesResourceBundle();

/// The bundle's "CFBundleShortVersionString", or "Unknown" when it has none that is a text.
std::string majorVersion(const platform::Bundle& bundle);

}  // namespace tavoro::api
