#pragma once

#include <string_view>

namespace tavoro::logging {

/// How much an entry matters, lowest first.
enum class Level { trace, debug, info, notice, warning, error, critical };

/// The level as a log line shows it: always five characters.
std::string_view stringValue(Level level);

std::string_view emoji(Level level);

}  // namespace tavoro::logging
