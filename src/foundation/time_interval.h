#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/time.h"

namespace tavoro::foundation {

/// Seconds. Where whole ones are needed the fraction is cut off, a value out of range counts as the nearest
/// that is not, and NaN as 0.
using TimeInterval = double;

/// Each has its length in seconds as its value.
enum class Unit { day = 86400, hour = 3600, minute = 60, second = 1 };
inline constexpr std::array allUnits = {Unit::day, Unit::hour, Unit::minute, Unit::second};

constexpr TimeInterval milliseconds(std::int64_t count) {
  return count / 1000.0;
}
constexpr TimeInterval minutes(std::int64_t count) {
  return count * 60.0;
}
constexpr TimeInterval hours(std::int64_t count) {
  return count * 3600.0;
}
constexpr TimeInterval days(std::int64_t count) {
  return count * 86400.0;
}

struct TimeComponents {
  std::int64_t days = 0;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;

  bool operator==(const TimeComponents&) const = default;
};

constexpr TimeInterval timeInterval(const TimeComponents& parts) {
  return days(parts.days) + hours(parts.hours) + minutes(parts.minutes) + parts.seconds;
}

/// A negative interval has negative parts.
TimeComponents components(TimeInterval interval);

/// As in "01:00:05:00". Units longer than `maxUnit` fold into it; leading zeros are written from `minUnit`
/// down.
std::string asColonSeparatedString(TimeInterval interval, Unit maxUnit = Unit::day,
                                   Unit minUnit = Unit::hour);

/// The interval as a delay for a clock: between none and a century.
platform::Duration asDelay(TimeInterval interval);

}  // namespace tavoro::foundation
