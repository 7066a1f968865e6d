#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/time.h"

namespace tavoro::domain::DomainConstants {

inline constexpr std::int64_t maxDeviceCount = 10;

namespace BundleID {
inline constexpr std::string_view main = "tavorovpn.mac";
}

namespace AppGroups {
/// Names the container and the user defaults that the client's processes share. It begins with the main
/// bundle's "AppIdentifierPrefix", which is read once.
const std::string& main();
}  // namespace AppGroups

namespace WatershedEvent {
/// 2023-07-31T22:00:00Z
inline constexpr platform::Date telemetrySettingDefaultValue{platform::Date::duration(1690840800)};
}  // namespace WatershedEvent

namespace Maintenance {
inline constexpr std::int64_t defaultMaintenanceCheckTime = 10;
}

namespace LogFiles {
inline constexpr std::string_view wireGuard = "WireGuard.log";
}

}  // namespace tavoro::domain::DomainConstants
