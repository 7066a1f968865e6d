#pragma once

#include <optional>
#include <string>

#include "platform/coding/raw_value.h"
#include "transport/auth_errors.h"

namespace tavoro::api {

enum class APISessionTypeForLogging { authenticated, unauthenticated };

constexpr auto rawValues(APISessionTypeForLogging) {
  using enum APISessionTypeForLogging;
  return platform::rawTexts<APISessionTypeForLogging>(
      {{authenticated, "authenticated"}, {unauthenticated, "unauthenticated"}});
}

enum class APIServiceAccessTokenRefreshSuccessReasonForLogging {
  accessTokenRefreshed,
  /// Another refresh had replaced the token already, so no request was sent.
  freshAccessTokenAlreadyAvailable,
};

constexpr auto rawValues(APIServiceAccessTokenRefreshSuccessReasonForLogging) {
  using enum APIServiceAccessTokenRefreshSuccessReasonForLogging;
  return platform::rawTexts<APIServiceAccessTokenRefreshSuccessReasonForLogging>(
      {{accessTokenRefreshed, "accessTokenRefreshed"},
       {freshAccessTokenAlreadyAvailable, "freshAccessTokenAlreadyAvailable"}});
}

struct APIServiceAccessTokenRefreshErrorForLogging {
  enum class Kind {
    refreshFailedWithAuthError,
    noAuthDelegate,
    noAccessTokenToBeRefreshed,
    tooManyRefreshingAttempts,
    legacyRefreshFailedWithLogout,
    localCacheBadRefreshRetried,
    unauthSessionInvalidatedAndRefetched,
    refreshFailedWithLogout,
  };

  /// A dot and the kind's name, then the auth error's description.
  std::string errorDescription() const;

  Kind kind;
  /// Of `refreshFailedWithAuthError`.
  std::optional<transport::AuthErrors> authError;
};

Error toError(const APIServiceAccessTokenRefreshErrorForLogging& error);

/// Hears how each token refresh goes, on a background queue.
class APIServiceLoggingDelegate {
 public:
  virtual ~APIServiceLoggingDelegate() = default;

  virtual void tokenRefreshStarted(const std::string& sessionUID, APISessionTypeForLogging sessionType) = 0;
  virtual void tokenRefreshSucceeded(const std::string& sessionUID, APISessionTypeForLogging sessionType,
                                     APIServiceAccessTokenRefreshSuccessReasonForLogging reason) = 0;
  virtual void tokenRefreshFailed(const std::string& sessionUID, APISessionTypeForLogging sessionType,
                                  const APIServiceAccessTokenRefreshErrorForLogging& error) = 0;
};

}  // namespace tavoro::api
