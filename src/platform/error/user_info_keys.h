#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace tavoro::platform {

// The usual entries of `Error::userInfo`. The underlying error is an `Error`; the others are std::string.
inline constexpr std::string_view localizedDescriptionKey = "NSLocalizedDescription";
inline constexpr std::string_view localizedFailureReasonKey = "NSLocalizedFailureReason";
inline constexpr std::string_view localizedRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";
inline constexpr std::string_view underlyingErrorKey = "NSUnderlyingError";

/// Null when the entry is missing or is not a `T`. Lasts as long as `error`.
template <class T>
const T* userInfoValue(const Error& error, std::string_view key) {
  const auto entry = error.userInfo().find(key);
  return entry == error.userInfo().end() ? nullptr : std::any_cast<T>(&entry->second);
}

inline std::optional<std::string> localizedFailureReason(const Error& error) {
  const auto* reason = userInfoValue<std::string>(error, localizedFailureReasonKey);
  return reason != nullptr ? std::optional(*reason) : std::nullopt;
}

}  // namespace tavoro::platform
