#include "transport/response_error.h"

#include <nlohmann/json.hpp>

#include "platform/error/user_info_keys.h"

namespace tavoro::transport {

using nlohmann::json;

Error errorWithResponse(std::string_view domain, std::int64_t code, const json& responseDictionary,
                        std::string localizedDescription, std::optional<std::string> localizedFailureReason,
                        std::optional<std::string> localizedRecoverySuggestion) {
  Error::UserInfo userInfo{{std::string(platform::localizedDescriptionKey), localizedDescription}};
  if (!responseDictionary.is_null())
    userInfo.emplace(responseDictionaryUserInfoKey, std::make_any<json>(responseDictionary));
  if (localizedFailureReason)
    userInfo.emplace(platform::localizedFailureReasonKey, std::move(*localizedFailureReason));
  if (localizedRecoverySuggestion)
    userInfo.emplace(platform::localizedRecoverySuggestionKey, std::move(*localizedRecoverySuggestion));
  return {domain, code, std::move(localizedDescription), std::move(userInfo)};
}

ResponseError ResponseError::from(const Error& error, std::optional<int> httpCode) {
  if (const auto* same = error.as<ResponseError>()) return *same;
  return around(error, httpCode, error.localizedDescription());
}

ResponseError ResponseError::around(const Error& error, std::optional<int> httpCode,
                                    std::optional<std::string> userFacingMessage) {
  ResponseError wrapped{httpCode, std::nullopt, std::move(userFacingMessage), error};
  if (error.domain() == ResponseErrorDomains::withResponseCode) wrapped.responseCode = error.code();
  return wrapped;
}

const json* ResponseError::responseDictionary() const {
  if (!underlyingError) return nullptr;
  return platform::userInfoValue<json>(*underlyingError, responseDictionaryUserInfoKey);
}

std::optional<std::string> ResponseError::errorDescription() const {
  if (userFacingMessage && !userFacingMessage->empty()) return userFacingMessage;
  if (underlyingError) return underlyingError->localizedDescription();
  return std::nullopt;
}

std::string ResponseError::localizedDescription() const {
  return errorDescription().value_or("The request failed with code " +
                                     std::to_string(bestShotAtReasonableErrorCode()));
}

std::int64_t ResponseError::bestShotAtReasonableErrorCode() const {
  if (responseCode) return *responseCode;
  if (httpCode) return *httpCode;
  return underlyingError ? underlyingError->code() : 1;
}

Error toError(const ResponseError& error) {
  const std::string_view domain = error.responseCode      ? ResponseErrorDomains::withResponseCode
                                  : error.httpCode        ? ResponseErrorDomains::withStatusCode
                                  : error.underlyingError ? std::string_view(error.underlyingError->domain())
                                                          : "ResponseError";
  return {domain, error.bestShotAtReasonableErrorCode(), error.localizedDescription(),
          error.underlyingError ? error.underlyingError->userInfo() : Error::UserInfo()};
}

std::optional<int> httpCode(const Error& error) {
  const auto* responseError = error.as<ResponseError>();
  return responseError != nullptr ? responseError->httpCode : std::nullopt;
}

}  // namespace tavoro::transport
