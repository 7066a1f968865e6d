/*
 * Converts a floating-point interval to whole seconds, separate parts, colon-separated text or a
 * clock delay, after bringing it into a range that the result can hold.
 */
#include "foundation/time_interval.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace tavoro::foundation {

namespace {

TimeInterval limited(TimeInterval interval, TimeInterval least, TimeInterval most) {
  // NaN is caught first because `clamp` would let it through.
  return std::isnan(interval) ? 0 : std::clamp(interval, least, most);
}

std::int64_t wholeSeconds(TimeInterval interval) {
  // 2^63 itself does not fit in 64 signed bits, so the upper limit is the next double below it.
  return static_cast<std::int64_t>(limited(interval, -0x1p63, std::nextafter(0x1p63, 0)));
}

}  // namespace

TimeComponents components(TimeInterval interval) {
  const std::int64_t seconds = wholeSeconds(interval);
  return {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
}

std::string asColonSeparatedString(TimeInterval interval, Unit maxUnit, Unit minUnit) {
  std::int64_t remaining = wholeSeconds(interval);
  std::string text;
  for (const Unit unit : allUnits) {
    const auto length = static_cast<std::int64_t>(unit);
    const std::int64_t part = remaining / length;
    const bool isLeadingZero = text.empty() && part <= 0;
    // A skipped unit leaves `remaining` whole: 90000 seconds give "25:00:00" with hours as the
    // longest unit, and 65 seconds give "00:01:05" by default.
    if (unit > maxUnit || (isLeadingZero && unit > minUnit)) continue;
    text += fmt::format("{}{:02}", text.empty() ? "" : ":", part);
    remaining %= length;
  }
  return text;
}

platform::Duration asDelay(TimeInterval interval) {
  return std::chrono::round<platform::Duration>(
      std::chrono::duration<double>(limited(interval, 0, days(36500))));
}

}  // namespace tavoro::foundation
