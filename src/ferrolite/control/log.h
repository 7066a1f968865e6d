#pragma once

#include "logging/logger.h"

namespace tavoro::ferrolite {

/// The logger of the whole extension.
inline constexpr logging::Logger log("TavoroVPN.Ferrolite.logger");

}  // namespace tavoro::ferrolite
