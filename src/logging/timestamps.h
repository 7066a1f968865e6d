#pragma once

#include <string>

#include "platform/runtime/time.h"

namespace tavoro::logging {

/// `2024-05-01T12:34:56.789Z`. Cheap enough for every line: the calendar is consulted once a second.
void appendUTCTimestamp(std::string& text, platform::Date date);

/// `2024-05-01T14:34:56.789+02:00`, or with `Z` where local time is UTC.
std::string localTimestamp(platform::Date date);

/// `240501143456789`, in local time.
std::string archiveTimestamp(platform::Date date);

}  // namespace tavoro::logging
