#include "api/errors.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "api/translations.h"
#include "platform/bundle/bundle.h"
#include "platform/dependencies/immortal.h"
#include "platform/error/user_info_keys.h"
#include "transport/http.h"
#include "transport/url_error.h"

namespace tavoro::api {
namespace {

using transport::APIResponse;
using transport::AuthErrors;
using transport::HTTPURLResponse;
using transport::ResponseError;
using transport::URLError;

const HTTPURLResponse* httpResponseOf(const Error& error) {
  return platform::userInfoValue<HTTPURLResponse>(error, transport::httpClientResponseUserInfoKey);
}

}  // namespace

std::string tavoroCourierErrorDomain(std::optional<std::string_view> subdomain) {
  std::string domain = platform::Bundle::main().bundleIdentifier().value_or("tavorocourier");
  if (subdomain) domain.append(".").append(*subdomain);
  return domain;
}

const std::string& APIServiceErrorDomain() {
  static platform::Immortal<std::string> domain(tavoroCourierErrorDomain("APIService"));
  return *domain;
}

Error tavoroCourierError(std::int64_t code, std::string localizedDescription,
                         std::optional<Error> underlyingError,
                         std::optional<std::string> localizedFailureReason,
                         std::optional<std::string> localizedRecoverySuggestion) {
  Error::UserInfo userInfo;
  const auto add = [&](std::string_view key, auto& value) {
    if (value) userInfo.emplace(key, std::move(*value));
  };
  add(platform::underlyingErrorKey, underlyingError);
  add(platform::localizedFailureReasonKey, localizedFailureReason);
  add(platform::localizedRecoverySuggestionKey, localizedRecoverySuggestion);
  return {tavoroCourierErrorDomain(), code, std::move(localizedDescription), std::move(userInfo)};
}

Error apiServiceError(std::int64_t code, std::string localizedDescription,
                      std::optional<std::string> localizedFailureReason,
                      std::optional<std::string> localizedRecoverySuggestion) {
  return transport::errorWithResponse("APIService", code, nullptr, std::move(localizedDescription),
                                      std::move(localizedFailureReason),
                                      std::move(localizedRecoverySuggestion));
}

Error badResponse() {
  return apiServiceError(APIErrorCode::badResponse, "Bad response", "Bad response");
}

std::int64_t getCode(const Error& error) {
  const HTTPURLResponse* response = httpResponseOf(error);
  const bool isUnspecific = error.code() == std::numeric_limits<std::int64_t>::max();
  return isUnspecific && response != nullptr ? response->statusCode : error.code();
}

bool isInternetError(const Error& error) {
  const auto is = [&](URLError kind) { return error.code() == std::to_underlying(kind); };
  return httpResponseOf(error) == nullptr && (is(URLError::notConnectedToInternet) ||
                                              is(URLError::cannotConnectToHost) || is(URLError::timedOut));
}

bool isApiIsBlockedError(const ResponseError& error) {
  return error.bestShotAtReasonableErrorCode() == APIErrorCode::potentiallyBlocked;
}

bool isAppVersionTooOldForExternalAccountsError(const ResponseError& error) {
  return error.responseCode == APIErrorCode::appVersionTooOldForExternalAccounts;
}

bool isAppVersionNotSupportedForExternalAccountsError(const ResponseError& error) {
  return error.responseCode == APIErrorCode::appVersionNotSupportedForExternalAccounts;
}

bool isSwitchToSSOError(const ResponseError& error) {
  return error.responseCode == APIErrorCode::switchToSSOError;
}

bool isSwitchToSRPError(const ResponseError& error) {
  return error.responseCode == APIErrorCode::switchToSRPError;
}

AuthErrors authErrorsFrom(const ResponseError& error) {
  using enum AuthErrors::Kind;
  const auto notSupported = [&](SRTranslations title) {
    return AuthErrors{externalAccountsNotSupported, error.localizedDescription(), l10n(title), error};
  };
  if (isApiIsBlockedError(error)) {
    return {.kind = apiMightBeBlocked, .message = error.localizedDescription(), .originalError = error};
  }
  if (isAppVersionTooOldForExternalAccountsError(error)) {
    return notSupported(SRTranslations::_core_external_accounts_update_required_popup_title);
  }
  if (isAppVersionNotSupportedForExternalAccountsError(error)) {
    return notSupported(SRTranslations::_core_external_accounts_address_required_popup_title);
  }
  if (isSwitchToSSOError(error)) return {.kind = switchToSSOError};
  if (isSwitchToSRPError(error)) return {.kind = switchToSRPError};
  return {.kind = networkingError, .originalError = error};
}

APIResponse apiResponseOf(const ResponseError& error) {
  APIResponse response{error.responseCode, error.userFacingMessage};
  if (const nlohmann::json* dictionary = error.responseDictionary()) {
    response.details = APIResponse::from(*dictionary).details;
  }
  if (response.details && std::holds_alternative<transport::EmptyDetails>(*response.details)) {
    response.details.reset();
  }
  return response;
}

APIResponse apiResponseOf(const Result<nlohmann::json>& answer) {
  if (answer) return APIResponse::from(*answer);
  const auto* error = answer.error().as<ResponseError>();
  return error != nullptr ? apiResponseOf(*error) : APIResponse();
}

}  // namespace tavoro::api
