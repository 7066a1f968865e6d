#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/error/error.h"

namespace tavoro::transport {

struct ResponseErrorDomains {
  /// An error in this domain has an API response code as its code.
  static constexpr std::string_view withResponseCode = "TavoroCore-Networking-ResponseCode";
  /// An error in this domain has an HTTP status as its code.
  static constexpr std::string_view withStatusCode = "TavoroCore-Networking-StatusCode";
};

/// Keys of an error's user info, which hold a `nlohmann::json` and an `HTTPURLResponse`.
inline constexpr std::string_view responseDictionaryUserInfoKey = "responseDictionaryUserInfoKey";
inline constexpr std::string_view httpClientResponseUserInfoKey = "httpClientResponseUserInfoKey";

/// An error that carries the answer it stands for. A null `responseDictionary` is none. The description stays
/// as it is given, even empty.
Error errorWithResponse(std::string_view domain, std::int64_t code, const nlohmann::json& responseDictionary,
                        std::string localizedDescription,
                        std::optional<std::string> localizedFailureReason = {},
                        std::optional<std::string> localizedRecoverySuggestion = {});

/// A failed API call. It converts to `Error`, and `error.as<ResponseError>()` gets it back.
struct ResponseError {
  std::optional<int> httpCode;
  std::optional<std::int64_t> responseCode;
  std::optional<std::string> userFacingMessage;
  std::optional<Error> underlyingError;

  /// `error` itself when it is a `ResponseError`; else one with its description and, in the domain for those,
  /// its response code.
  static ResponseError from(const Error& error, std::optional<int> httpCode);

  /// A new error around `error`, even when that is a `ResponseError` already.
  static ResponseError around(const Error& error, std::optional<int> httpCode,
                              std::optional<std::string> userFacingMessage);

  /// The answer that the underlying error carries, or null. Lasts as long as that error.
  const nlohmann::json* responseDictionary() const;

  /// The user-facing message unless it is empty, else the underlying error's description.
  std::optional<std::string> errorDescription() const;
  std::string localizedDescription() const;

  /// The response code, else the HTTP status, else the underlying error's code, else 1.
  std::int64_t bestShotAtReasonableErrorCode() const;

  bool operator==(const ResponseError&) const = default;
};

/// Its code is `bestShotAtReasonableErrorCode()`, and its domain says which of them that is.
Error toError(const ResponseError& error);

/// The HTTP status of a `ResponseError`; nothing for any other error.
std::optional<int> httpCode(const Error& error);

}  // namespace tavoro::transport
