#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/error/error.h"
#include "transport/http.h"

namespace tavoro::transport {

/// Why a session has no value to hand back.
struct SessionResponseError {
  enum class Kind {
    responseBodyIsNotAJSONDictionary,
    responseBodyIsNotADecodableObject,
    networkingEngineError,
    configurationError,
  };

  Kind kind;
  /// Of the first two kinds. The body can hold tokens, so no description ever shows it.
  std::optional<std::string> body;
  std::optional<HTTPURLResponse> response;
  /// The transfer's error, what is wrong with the request, or the decoder's complaint.
  std::optional<Error> cause;

  /// What the caller of the API sees. For `networkingEngineError` that is the transfer's error. For a body
  /// that could not be used it is a `ResponseError` with the status and the body's "Code" and "Error", whose
  /// own underlying error is this one.
  Error underlyingError() const;
};

/// Its user info holds the response and the body's dictionary, where there are such.
Error toError(const SessionResponseError& error);

template <class T>
using SessionResult = std::expected<T, SessionResponseError>;

}  // namespace tavoro::transport
