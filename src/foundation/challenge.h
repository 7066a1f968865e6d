#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tavoro::foundation {

/// The input of the service's anti-abuse challenge. Each function gives a list of JSON objects.
struct ChallengeParametersProvider {
  using Parameters = std::vector<nlohmann::json>;

  /// No prefix, and one empty object from each function.
  static ChallengeParametersProvider empty();

  std::string prefix;
  std::function<Parameters()> provideParametersForLoginAndSignup;
  std::function<Parameters()> provideParametersForSessionFetching;
};

enum class ChallengeTextFieldType {
  username,
  username_email,
  password,
  confirm,
  recoveryMail,
  recoveryPhone,
  verification
};

/// Marks a collector of challenge input.
struct ChallengeProtocol {};

}  // namespace tavoro::foundation
