#pragma once

#include <chrono>

namespace tavoro::platform {

using Duration = std::chrono::nanoseconds;

/// A moment in calendar time, as seconds since 1970. Unlike the system clock's own type it holds any year.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

/// 2001-01-01T00:00:00Z, from which stored dates are counted.
inline constexpr Date referenceDate{Date::duration(978307200)};

}  // namespace tavoro::platform
