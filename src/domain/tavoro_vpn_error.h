#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace tavoro::domain {

/// Four letters as a number whose lowest byte is the first.
constexpr std::uint32_t fourCharCode(const char (&letters)[5]) {
  std::uint32_t code = 0;
  for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<unsigned char>(letters[i]);
  return code;
}

/// What an error that reaches the user tells about itself. A module's `toError` builds one and converts it:
///
///     return TavoroVPNError{.charCode = fourCharCode("MSND")};
struct TavoroVPNError {
  std::string errorDomain = "TavoroVPNErrorDomain";
  std::uint32_t charCode = 0;
  /// In the user's language.
  std::optional<std::string> errorDescription;
  std::optional<Error> underlyingError;
  Error::UserInfo extraUserInfo;

  std::int64_t errorCode() const { return charCode; }
  /// "0x" and the code in lower-case hexadecimal.
  std::string errorCodeString() const;
  /// The domain and the code.
  std::string description() const;
  /// `description`, and that of the underlying error.
  std::string debugDescription() const;
  Error::UserInfo errorUserInfo() const;
};

Error toError(const TavoroVPNError& error);

}  // namespace tavoro::domain
