#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/time.h"
#include "platform/system/data.h"

namespace tavoro::transport {

/// The start of the year 1: the expiration of a credential whose lifetime the server does not tell.
inline constexpr platform::Date distantPast{std::chrono::duration<double>(-62'135'769'600.0)};

/// An answer that carries a session's tokens.
template <class T>
concept CredentialConvertible = requires(const T& answer) {
  { answer.accessToken } -> std::convertible_to<std::string>;
  { answer.tokenType } -> std::convertible_to<std::string>;
  { answer.scopes } -> std::convertible_to<std::vector<std::string>>;
  { answer.refreshToken } -> std::convertible_to<std::string>;
};

struct AuthCredential;

/// A session's credential as the API hands it out.
struct Credential {
  std::string UID;
  std::string accessToken;
  std::string refreshToken;
  platform::Date expiration = distantPast;
  std::string userName;
  /// Empty for a session without a user.
  std::string userID;
  std::vector<std::string> scopes;
  std::string secondPassword;
  bool isCredentialLess = false;

  /// The stored form knows no scopes and no expiration.
  static Credential from(const AuthCredential& stored);

  static Credential from(const CredentialConvertible auto& res, std::string UID, std::string userName,
                         std::string userID) {
    return {.UID = std::move(UID),
            .accessToken = res.accessToken,
            .refreshToken = res.refreshToken,
            .userName = std::move(userName),
            .userID = std::move(userID),
            .scopes = res.scopes};
  }

  bool operator==(const Credential&) const = default;
};

/// A session's credential as it is stored and sent. A copy is independent of its source.
struct AuthCredential {
  std::string sessionID;
  std::string accessToken;
  std::string refreshToken;
  std::string userName;
  /// Empty for a session without a user.
  std::string userID;
  std::string secondPassword;
  bool isCredentialLess = false;

  static AuthCredential from(const Credential& credential);

  /// A versioned form that holds the tokens in the clear: it belongs in the keychain and nowhere else.
  platform::Data archive() const;

  /// Nothing for absent or damaged data, or for a version that this program does not know.
  static std::optional<AuthCredential> unarchive(const std::optional<platform::Data>& data);

  bool operator==(const AuthCredential&) const = default;
};

}  // namespace tavoro::transport
