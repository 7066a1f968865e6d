#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// What every answer of the API may hold: "Code", "Error" and "Details".
namespace tavoro::transport {

struct HumanVerificationDetails {
  std::string token;
  std::string title;
  std::vector<std::string> methods;

  bool operator==(const HumanVerificationDetails&) const = default;
};

struct DeviceVerificationDetails {
  int type = 0;
  std::string payload;

  bool operator==(const DeviceVerificationDetails&) const = default;
};

struct MissingScopesDetails {
  std::vector<std::string> missingScopes;

  bool operator==(const MissingScopesDetails&) const = default;
};

/// A "Details" object of none of the known kinds.
struct EmptyDetails {
  bool operator==(const EmptyDetails&) const = default;
};

using APIResponseDetails =
    std::variant<HumanVerificationDetails, DeviceVerificationDetails, MissingScopesDetails, EmptyDetails>;

struct APIResponse {
  std::optional<std::int64_t> code;
  std::optional<std::string> error;
  std::optional<APIResponseDetails> details;

  /// Reads an answer's dictionary. A member of the wrong type counts as absent.
  static APIResponse from(const nlohmann::json& dictionary);

  /// The dictionary that `from` reads back.
  nlohmann::json serialized() const;

  bool operator==(const APIResponse&) const = default;
};

/// The body of a failure.
struct ErrorResponse {
  std::int64_t code = 0;
  std::string error;
  std::optional<std::string> errorDescription;

  /// Nothing unless the answer has both a "Code" and an "Error".
  static std::optional<ErrorResponse> from(const nlohmann::json& dictionary);
};

/// The JSON object that `body` holds, an empty one for an empty body, or nothing.
std::optional<nlohmann::json> parseDictionary(std::string_view body);

}  // namespace tavoro::transport
