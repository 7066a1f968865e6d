#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "platform/system/data.h"
#include "platform/system/utf8.h"

namespace tavoro::foundation {

/// "null" for none; bytes as their text, or "-" when they are not UTF-8.
template <class T>
std::string stringForLog(const std::optional<T>& value) {
  if (!value) return "null";
  if constexpr (std::same_as<T, platform::Data>) {
    const std::string_view text = platform::asText(*value);
    return std::string(platform::isValidUTF8(text) ? text : "-");
  } else {
    return fmt::format("{}", *value);
  }
}

/// "nil", or as in `Optional(3)` and `Optional("text")`.
template <class T>
std::string optionalDescription(const std::optional<T>& value) {
  if (!value) return "nil";
  if constexpr (std::convertible_to<T, std::string_view>) {
    return fmt::format("Optional({:?})", std::string_view(*value));
  } else {
    return fmt::format("Optional({})", *value);
  }
}

/// The value's hash as a signed hexadecimal number. Not to be stored, and no protection for a secret.
template <class T>
std::string fingerprint(const T& value) {
  return fmt::format("{:x}", static_cast<std::int64_t>(std::hash<T>()(value)));
}

}  // namespace tavoro::foundation
