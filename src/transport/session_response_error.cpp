#include "transport/session_response_error.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "transport/api_response.h"
#include "transport/response_error.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;
using Kind = SessionResponseError::Kind;

std::string describe(const SessionResponseError& error) {
  std::string cause = error.cause ? error.cause->localizedDescription() : "";
  if (error.kind == Kind::networkingEngineError || error.kind == Kind::configurationError) return cause;
  if (error.response && !error.response->isSuccess())
    return "The server answered with status " + std::to_string(error.response->statusCode);
  if (error.kind == Kind::responseBodyIsNotAJSONDictionary) return "The response is not a JSON dictionary";
  return "The response could not be decoded";
}

}  // namespace

Error SessionResponseError::underlyingError() const {
  if (kind == Kind::networkingEngineError && cause) return *cause;
  if (kind == Kind::networkingEngineError || kind == Kind::configurationError) return *this;

  ResponseError error{.underlyingError = Error(*this)};
  if (response) error.httpCode = response->statusCode;
  if (const json* dictionary = error.responseDictionary()) {
    const APIResponse answer = APIResponse::from(*dictionary);
    error.responseCode = answer.code;
    error.userFacingMessage = answer.error;
  }
  return error;
}

Error toError(const SessionResponseError& error) {
  Error::UserInfo userInfo;
  if (error.response) userInfo.emplace(httpClientResponseUserInfoKey, *error.response);
  if (auto dictionary = error.body ? parseDictionary(*error.body) : std::nullopt)
    userInfo.emplace(responseDictionaryUserInfoKey, std::make_any<json>(std::move(*dictionary)));
  return {"SessionResponseError", std::to_underlying(error.kind), describe(error), std::move(userInfo)};
}

}  // namespace tavoro::transport
