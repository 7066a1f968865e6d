#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "transport/credential.h"
#include "transport/http.h"
#include "transport/retry_policy.h"

namespace tavoro::transport {

/// The anti-abuse input of a call.
struct ChallengeProperties {
  std::vector<nlohmann::json> challenges;
  std::string productPrefix;
};

/// The description of an API call. A route is a value, or a type that only fills one in:
///
///     struct SettingsEndpoint : Request {
///       SettingsEndpoint() : Request{.path = "/core/v4/settings"} {}
///     };
struct Request {
  std::string path;
  HTTPMethod method = HTTPMethod::get;
  /// An object, or null for none.
  nlohmann::json parameters;
  /// Extra headers, as an object whose values may have any type.
  nlohmann::json header = nlohmann::json::object();
  std::optional<platform::Duration> nonDefaultTimeout;
  /// Whether the call needs a session's credential.
  bool isAuth = true;
  /// Used instead of the stored credential.
  std::optional<AuthCredential> authCredential;
  /// Whether a 401 may lead to a token refresh and a second attempt.
  bool authRetry = true;
  RetryMode retryPolicy = RetryMode::userInitiated;
  std::optional<ChallengeProperties> challengeProperties;
  std::set<SuccessStatusCode> successStatusCodes{SuccessStatusCode::ok};
  std::set<std::int64_t> successResponseCodes{1000, 1001};

  /// The parameters to send: `parameters`, with the challenges, if there are any, under "Payload" in the
  /// order of their list.
  nlohmann::ordered_json calculatedParameters() const;
};

/// A parameter's or header's value on the wire: a text as it is, anything else in its JSON form.
std::string textOf(const nlohmann::json& value);

}  // namespace tavoro::transport
