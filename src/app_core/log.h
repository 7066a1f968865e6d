#pragma once

#include "logging/logger.h"

namespace tavoro::app_core {

inline constexpr logging::Logger log("TavoroVPN.VPNAppCore.logger");

}  // namespace tavoro::app_core
