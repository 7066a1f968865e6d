#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_error_code.h"
#include "transport/api_response.h"
#include "transport/auth_errors.h"

namespace tavoro::api {

/// The main bundle's identifier, or "tavorocourier" without one, and then the subdomain.
std::string tavoroCourierErrorDomain(std::optional<std::string_view> subdomain = {});

/// The subdomain "APIService", as it was on first use.
const std::string& APIServiceErrorDomain();

/// An error of the service's own, in `tavoroCourierErrorDomain()`.
Error tavoroCourierError(std::int64_t code, std::string localizedDescription,
                         std::optional<Error> underlyingError = {},
                         std::optional<std::string> localizedFailureReason = {},
                         std::optional<std::string> localizedRecoverySuggestion = {});

/// These two are in the plain domain "APIService".
Error apiServiceError(std::int64_t code, std::string localizedDescription,
                      std::optional<std::string> localizedFailureReason = {},
                      std::optional<std::string> localizedRecoverySuggestion = {});
Error badResponse();

/// The error's code; where that is the largest integer, the status of the response that it carries.
std::int64_t getCode(const Error& error);

/// Whether no server answered: offline, no connection or a time-out.
bool isInternetError(const Error& error);

bool isApiIsBlockedError(const transport::ResponseError& error);
bool isAppVersionTooOldForExternalAccountsError(const transport::ResponseError& error);
bool isAppVersionNotSupportedForExternalAccountsError(const transport::ResponseError& error);
bool isSwitchToSSOError(const transport::ResponseError& error);
bool isSwitchToSRPError(const transport::ResponseError& error);

transport::AuthErrors authErrorsFrom(const transport::ResponseError& error);

/// The code, the message and the details of the answer that `error` stands for. Details are never empty ones.
transport::APIResponse apiResponseOf(const transport::ResponseError& error);

/// The same for a dictionary or a failure. Only a `ResponseError` stands for an answer.
transport::APIResponse apiResponseOf(const Result<nlohmann::json>& answer);

}  // namespace tavoro::api
