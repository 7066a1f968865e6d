/*
 * Prepares completions for the two virtual functions that do the sending, startRequest and
 * startUpload. A SplitCompletion is first adapted to a JSONCompletion, so both forms take the same
 * path. On that path an answer whose HTTP status is not among the accepted ones becomes an error
 * before the caller sees it.
 */
#include "api/api.h"

#include "transport/api_response.h"

namespace tavoro::api {
namespace {

using nlohmann::json;
using transport::ResponseErrorDomains;

// The body's own code wins over the HTTP status. Status 422 with code 2001 gives error 2001 in the
// response-code domain; without a code it gives 422 in the status-code domain.
Error statusError(int status, const json& dictionary) {
  const auto response = transport::APIResponse::from(dictionary);
  return transport::errorWithResponse(
      response.code ? ResponseErrorDomains::withResponseCode : ResponseErrorDomains::withStatusCode,
      response.code.value_or(status), dictionary, response.error.value_or(""));
}

// Failures, and tasks that have no status, pass through unchanged.
JSONCompletion requiringStatus(std::set<SuccessStatusCode> accepted, JSONCompletion completion) {
  return [accepted = std::move(accepted), completion = std::move(completion)](DataTaskPtr task,
                                                                              Result<json> result) {
    if (!completion) return;
    const std::optional<int> status = statusCodeOf(task);
    if (result && status && !accepted.contains(static_cast<SuccessStatusCode>(*status))) {
      result = failure(statusError(*status, *result));
    }
    completion(std::move(task), std::move(result));
  };
}

JSONCompletion joined(SplitCompletion completion) {
  return [completion = std::move(completion)](DataTaskPtr task, Result<json> result) {
    if (!completion) return;
    if (!result) return completion(std::move(task), std::nullopt, result.error());
    completion(std::move(task), std::optional<json>(std::in_place, std::move(*result)), std::nullopt);
  };
}

}  // namespace

void API::request(Call call, JSONCompletion jsonCompletion) {
  // Must come before the call is moved: within one argument list the order of evaluation is
  // unspecified, and the accepted codes might be read from an emptied object.
  JSONCompletion completion = requiringStatus(call.successStatusCodes, std::move(jsonCompletion));
  startRequest(std::move(call), nullptr, std::move(completion));
}

void API::request(Call call, SplitCompletion completion) {
  request(std::move(call), joined(std::move(completion)));
}

void API::upload(Upload upload, JSONCompletion jsonCompletion) {
  JSONCompletion completion = requiringStatus(upload.successStatusCodes, std::move(jsonCompletion));
  startUpload(std::move(upload), nullptr, std::move(completion));
}

void API::upload(Upload upload, SplitCompletion completion) {
  this->upload(std::move(upload), joined(std::move(completion)));
}

}  // namespace tavoro::api
