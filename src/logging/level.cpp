/*
 * Looks up a level's text and symbol in one table, with the level's underlying value as the index.
 */
#include "logging/level.h"

#include <array>
#include <utility>

namespace tavoro::logging {
namespace {

struct Appearance {
  std::string_view text;
  std::string_view emoji;
};

// In the order of `Level`. The trailing spaces of INFO and WARN keep the text at five characters.
constexpr std::array<Appearance, 7> appearances{{
    {"TRACE", "\u26AA"},
    {"DEBUG", "\U0001F7E2"},
    {"INFO ", "\U0001F535"},
    {"NOTIC", "\U0001F7E0"},
    {"WARN ", "\U0001F7E1"},
    {"ERROR", "\U0001F534"},
    {"FATAL", "\U0001F4A5"},
}};

}  // namespace

std::string_view stringValue(Level level) {
  return appearances[std::to_underlying(level)].text;
}

std::string_view emoji(Level level) {
  return appearances[std::to_underlying(level)].emoji;
}

}  // namespace tavoro::logging
