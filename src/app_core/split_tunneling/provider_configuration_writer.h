#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ferrolite/feature_toggle.h"
#include "platform/runtime/task.h"

namespace tavoro::app_core {

/// What the extension is started with: the selection of the toggle's mode, with the executables found inside
/// the selected applications. Waits for a scan in progress, and never fails. Whether the toggle is enabled
/// makes no difference.
Task<nlohmann::json> toProviderConfigurationDictionary(ferrolite::FerroliteFeatureToggle toggle,
                                                       std::vector<std::string> dnsServers);

}  // namespace tavoro::app_core
