#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "transport/credential.h"
#include "transport/http.h"

namespace tavoro::api {

/// Keeps the sessions' credentials. The service calls it on a background queue, one call at a time. It may
/// block, but never on a call of the service.
class AuthDelegate {
 public:
  virtual ~AuthDelegate() = default;

  virtual std::optional<transport::AuthCredential> storedCredential(const std::string& sessionUID) = 0;

  /// The same in its other form. The application's features call this one, from any thread.
  virtual std::optional<transport::Credential> credential(const std::string& sessionUID) {
    const auto stored = storedCredential(sessionUID);
    return stored ? std::optional(transport::Credential::from(*stored)) : std::nullopt;
  }

  /// A session without a user has been acquired.
  virtual void storeNewSession(const transport::Credential& credential) = 0;
  virtual void storeRefreshedCredential(const transport::Credential& credential,
                                        const std::string& sessionUID) = 0;

  /// The server has rejected the session's refresh token. The service itself removes nothing.
  virtual void authenticatedSessionEnded(const std::string& sessionUID) = 0;
  virtual void unauthenticatedSessionEnded(const std::string& sessionUID) = 0;
};

/// Tells the service about the application. Called on a background queue; an empty text asks for the default.
class APIServiceDelegate {
 public:
  virtual ~APIServiceDelegate() = default;

  virtual std::string appVersion() = 0;
  virtual std::string userAgent() = 0;
  virtual std::string locale() = 0;
  virtual transport::HTTPHeaders additionalHeaders() = 0;

  /// Gets the "Date" of each answer.
  virtual void updateServerTime(std::int64_t secondsSince1970) = 0;

  /// Whether an upload that lost its connection is worth starting again.
  virtual bool isReachable() = 0;
};

}  // namespace tavoro::api
