#include "transport/response.h"

#include <nlohmann/json.hpp>

#include "foundation/qx_log.h"
#include "transport/api_response.h"
#include "transport/data_task.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;

template <class Details>
std::optional<Details> detailsOf(const json& response) {
  const std::optional<APIResponseDetails> details = APIResponse::from(response).details;
  if (!details || !std::holds_alternative<Details>(*details)) return std::nullopt;
  return std::get<Details>(*details);
}

std::optional<ResponseError> parse(Response& object, const json& dictionary) {
  const APIResponse answer = APIResponse::from(dictionary);
  object.responseCode = answer.code;
  if (answer.code && *answer.code != 1000 && *answer.code != 1001) {
    return ResponseError{object.httpCode, answer.code, answer.error,
                         errorWithResponse(ResponseErrorDomains::withResponseCode, *answer.code, dictionary,
                                           answer.error.value_or(""))};
  }
  if (object.ParseResponse(dictionary)) return std::nullopt;
  if (object.error) return object.error;
  return ResponseError{.httpCode = object.httpCode,
                       .underlyingError = Error(parseErrorDomain, 0, "Unable to parse the response")};
}

}  // namespace

bool Response::ParseResponse(const json&) {
  return true;
}

std::optional<ResponseError> parseNetworkCallResults(Response& responseObject,
                                                     const HTTPURLResponse* originalResponse,
                                                     const Result<json>& result) {
  responseObject.httpCode = statusCodeOf(originalResponse);
  responseObject.error.reset();
  if (result) {
    responseObject.error = parse(responseObject, *result);
  } else {
    foundation::QXLog::error(result.error());
    responseObject.error = ResponseError::from(result.error(), responseObject.httpCode);
    responseObject.responseCode = responseObject.error->responseCode;
  }
  return responseObject.error;
}

bool HumanVerificationResponse::ParseResponse(const json& response) {
  const auto details = detailsOf<HumanVerificationDetails>(response);
  if (!details) return false;
  parameters = {.methods = details->methods, .startToken = details->token};
  if (!details->title.empty()) parameters.title = details->title;
  return true;
}

bool DeviceVerificationResponse::ParseResponse(const json& response) {
  const auto details = detailsOf<DeviceVerificationDetails>(response);
  if (!details) return false;
  parameters = DeviceVerifyParameters{details->type, details->payload};
  return true;
}

}  // namespace tavoro::transport
