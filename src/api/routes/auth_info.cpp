#include "api/routes/auth_info.h"

#include <nlohmann/json.hpp>

#include "foundation/decapitalising_decoder.h"
#include "platform/coding/coding.h"
#include "transport/auth_errors.h"

namespace tavoro::api {

using nlohmann::json;

std::optional<AuthInfoResponse::TwoFA> AuthInfoResponse::TwoFA::from(const json& dictionary) {
  try {
    return foundation::decapitalisingFirstLetter().decodeValue<TwoFA>(dictionary);
  } catch (const Error&) {
    return std::nullopt;
  }
}

AuthInfoResponse AuthInfoResponse::from(const json& dictionary) {
  AuthInfoResponse info;
  if (info.ParseResponse(dictionary)) return info;
  throw Error(transport::AuthErrors{.kind = transport::AuthErrors::Kind::switchToSSOError});
}

bool AuthInfoResponse::ParseResponse(const json& response) {
  const auto has = [&](const char* key, bool (json::*isOfType)() const noexcept) {
    return response.contains(key) && (response[key].*isOfType)();
  };
  for (const char* key : {"Modulus", "ServerEphemeral", "Salt", "SRPSession"}) {
    if (!has(key, &json::is_string)) return false;
  }
  if (!has("Version", &json::is_number_integer)) return false;

  response["Modulus"].get_to(modulus);
  response["ServerEphemeral"].get_to(serverEphemeral);
  response["Version"].get_to(version);
  response["Salt"].get_to(salt);
  response["SRPSession"].get_to(srpSession);
  _2FA = TwoFA::from(response.value("2FA", json()));
  return true;
}

DefaultResponse DefaultResponse::decode(const platform::Decoder& decoder) {
  DefaultResponse response;
  response.responseCode = decoder.container().decodeIfPresent<std::int64_t>("code");
  return response;
}

void DefaultResponse::encode(const platform::Encoder& encoder) const {
  encoder.container().encode("code", responseCode ? json(*responseCode) : json());
}

}  // namespace tavoro::api
