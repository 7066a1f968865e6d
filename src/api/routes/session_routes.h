#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "transport/request.h"
#include "transport/response.h"

namespace tavoro::api {

/// Asks for a new session without a user.
struct SessionsRequest : transport::Request {
  explicit SessionsRequest(std::optional<transport::ChallengeProperties> challenge);
};

struct SessionsRequestResponse : transport::Response {
  static constexpr bool keepsFieldOrder = true;
  static void codingFields(auto& self, auto& field) {
    field("accessToken", self.accessToken);
    field("refreshToken", self.refreshToken);
    field("tokenType", self.tokenType);
    field("scopes", self.scopes);
    field("UID", self.UID);
  }

  std::string accessToken;
  std::string refreshToken;
  std::string tokenType;
  std::vector<std::string> scopes;
  std::string UID;
};

/// Asks for a session that has a user but is tied to no account.
struct CredentiallessRequest : transport::Request {
  explicit CredentiallessRequest(std::optional<transport::ChallengeProperties> challenge);
};

struct CredentiallessRequestResponse : SessionsRequestResponse {
  static void codingFields(auto& self, auto& field) {
    SessionsRequestResponse::codingFields(self, field);
    field("userID", self.userID);
    field("localID", self.localID);
    field("eventID", self.eventID);
  }

  std::string userID;
  std::int64_t localID = 0;
  std::string eventID;
};

/// Trades a refresh token for new tokens.
struct RefreshEndpoint : transport::Request {
  explicit RefreshEndpoint(const transport::AuthCredential& credential);
};

struct RefreshResponse {
  static void codingFields(auto& self, auto& field) {
    field("accessToken", self.accessToken);
    field("tokenType", self.tokenType);
    field("scopes", self.scopes);
    field("refreshToken", self.refreshToken);
  }

  /// `old` with this answer's tokens and scopes.
  transport::Credential appliedTo(const transport::Credential& old) const;

  std::string accessToken;
  std::string tokenType;
  std::vector<std::string> scopes;
  std::string refreshToken;
};

/// Hands a session over to another client.
struct ForkSessionRequest : transport::Request {
  /// What stands behind this is a selector, with which anybody can pick the session up.
  static constexpr std::string_view pullPathPrefix = "/auth/v4/sessions/forks/";

  /// Hands the current session to the client that shows `userCode`.
  struct PushFork {
    std::optional<std::string> payload;
    std::string clientId;
    bool independent = false;
    std::string userCode;
  };
  /// Picks up a session that has been handed over.
  struct PullFork {
    std::string selector;
  };
  /// Starts a hand-over to this client.
  struct InitiateFork {};
  using UseCase = std::variant<PushFork, PullFork, InitiateFork>;

  /// Throws for the selectors that would name another route: the empty one, "." and "..".
  explicit ForkSessionRequest(const UseCase& useCase, std::optional<platform::Duration> timeout = {});
};

struct ForkSessionInitiateResponse : transport::Response {
  static void codingFields(auto& self, auto& field) {
    field("selector", self.selector);
    field("userCode", self.userCode);
  }

  std::string selector;
  std::string userCode;
};

struct ForkSessionPushResponse : transport::Response {
  static void codingFields(auto& self, auto& field) {
    field("code", self.code);
    field("selector", self.selector);
  }

  std::int64_t code = 0;
  std::string selector;
};

struct ForkSessionPullResponse : SessionsRequestResponse {
  static void codingFields(auto& self, auto& field) {
    SessionsRequestResponse::codingFields(self, field);
    field("code", self.code);
    field("payload", self.payload);
    field("expiresIn", self.expiresIn);
    field("scope", self.scope);
    field("userID", self.userID);
  }

  std::int64_t code = 0;
  std::optional<std::string> payload = "";
  std::int64_t expiresIn = 0;
  std::string scope;
  std::string userID;
};

}  // namespace tavoro::api
