#pragma once

#include <chrono>

namespace tavoro::platform {

using Duration = std::chrono::nanoseconds;

/// A moment in calendar time, as seconds since 1970. Unlike the system clock's own type it holds any year.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

}  // namespace tavoro::platform
