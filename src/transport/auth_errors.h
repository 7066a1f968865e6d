#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "transport/response_error.h"

namespace tavoro::transport {

/// A failure of authentication.
struct AuthErrors {
  enum class Kind {
    externalAccountsNotSupported,
    addressKeySetupError,
    networkingError,
    apiMightBeBlocked,
    parsingError,
    notImplementedYet,
    emptyAuthInfoResponse,
    emptyAuthResponse,
    emptyServerSrpAuth,
    emptyClientSrpAuth,
    emptyUserInfoResponse,
    wrongServerProof,
    wrongPassword,
    switchToSSOError,
    switchToSRPError,
    insufficientFIDO2Details,
  };

  Kind kind;
  /// Of `externalAccountsNotSupported`, `apiMightBeBlocked` and `notImplementedYet`.
  std::string message;
  /// Of `externalAccountsNotSupported`.
  std::string title;
  /// What the first five kinds came from.
  std::optional<ResponseError> originalError;

  /// The best code of the original error; without one, the kind's position.
  std::int64_t codeInNetworking() const;
  std::string localizedDescription() const;

  /// For the log: the kind's name, with its payload in parentheses.
  std::string description() const;

  bool operator==(const AuthErrors&) const = default;
};

Error toError(const AuthErrors& error);

}  // namespace tavoro::transport
