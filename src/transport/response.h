#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "transport/http.h"
#include "transport/response_error.h"

namespace tavoro::transport {

/// An answer that reads itself from the dictionary.
struct Response {
  virtual ~Response() = default;

  /// Says whether the dictionary could be read.
  virtual bool ParseResponse(const nlohmann::json& response);

  std::optional<std::int64_t> responseCode;
  std::optional<int> httpCode;
  std::optional<ResponseError> error;
};

/// The domain of the error underneath when `ParseResponse` returns false.
inline constexpr std::string_view parseErrorDomain = "TavoroCore-Networking-Parsing";

/// Fills `responseObject` from a call's outcome. Returns its `error`: nothing when the call succeeded, its
/// "Code", if it has one, is 1000 or 1001, and `ParseResponse` returned true.
std::optional<ResponseError> parseNetworkCallResults(Response& responseObject,
                                                     const HTTPURLResponse* originalResponse,
                                                     const Result<nlohmann::json>& result);

struct HumanVerifyParameters {
  std::vector<std::string> methods;
  std::optional<std::string> startToken;
  std::optional<std::string> title;

  bool operator==(const HumanVerifyParameters&) const = default;
};

struct HumanVerificationResponse : Response {
  bool ParseResponse(const nlohmann::json& response) override;

  HumanVerifyParameters parameters;
};

struct DeviceVerifyParameters {
  int challengeType = 0;
  std::string challengePayload;

  bool operator==(const DeviceVerifyParameters&) const = default;
};

struct DeviceVerificationResponse : Response {
  bool ParseResponse(const nlohmann::json& response) override;

  std::optional<DeviceVerifyParameters> parameters;
};

}  // namespace tavoro::transport
