#pragma once

#include <optional>
#include <variant>

#include "transport/auth_errors.h"
#include "transport/credential.h"

// How the service's credential work ends.
namespace tavoro::api {

/// The service has no auth delegate.
struct WrongConfigurationNoDelegate {
  bool operator==(const WrongConfigurationNoDelegate&) const = default;
};

struct Found {
  transport::AuthCredential credentials;
  bool operator==(const Found&) const = default;
};
struct NotFound {
  bool operator==(const NotFound&) const = default;
};
using AuthCredentialFetchingResult = std::variant<Found, NotFound, WrongConfigurationNoDelegate>;

/// Why there is no credential; nothing when there is one.
std::optional<Error> toNSError(const AuthCredentialFetchingResult& result);

struct SessionFetchedAndAvailable {
  transport::AuthCredential credential;
};
struct SessionAlreadyPresent {
  transport::AuthCredential credential;
};
struct SessionUnavailableAndNotFetched {};
using SessionAcquiringResult =
    std::variant<SessionFetchedAndAvailable, SessionAlreadyPresent, SessionUnavailableAndNotFetched>;

std::optional<transport::AuthCredential> authCredential(const SessionAcquiringResult& result);

struct Refreshed {
  transport::AuthCredential credentials;
};
/// The server rejected the refresh token, and the auth delegate has been told.
struct Logout {
  transport::ResponseError underlyingError;
};
struct RefreshingError {
  transport::AuthErrors underlyingError;
};
struct TooManyRefreshingAttempts {};
/// The auth delegate has no credential for the session, or only another user's.
struct NoCredentialsToBeRefreshed {};
using AuthCredentialRefreshingResult =
    std::variant<Refreshed, Logout, RefreshingError, WrongConfigurationNoDelegate, TooManyRefreshingAttempts,
                 NoCredentialsToBeRefreshed>;

}  // namespace tavoro::api
