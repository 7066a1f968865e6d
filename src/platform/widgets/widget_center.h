#pragma once

#include <string>
#include <string_view>

#include "platform/notifications/notification_center.h"

namespace tavoro::platform {

/// An application that has widgets observes this on the default center, and has them read their data anew.
inline constexpr std::string_view reloadWidgetTimelinesNotification = "tavorovpn.widgets.reloadAllTimelines";

inline void reloadAllWidgetTimelines() {
  NotificationCenter::default_().post({.name = std::string(reloadWidgetTimelinesNotification)});
}

}  // namespace tavoro::platform
