#pragma once

#include <string_view>

namespace tavoro::platform {

// The usual entries of `Error::userInfo`. The underlying error is an `Error`; the others are std::string.
inline constexpr std::string_view localizedDescriptionKey = "NSLocalizedDescription";
inline constexpr std::string_view localizedFailureReasonKey = "NSLocalizedFailureReason";
inline constexpr std::string_view localizedRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";
inline constexpr std::string_view underlyingErrorKey = "NSUnderlyingError";

}  // namespace tavoro::platform
