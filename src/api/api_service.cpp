/*
 * Offers several styles of API call on top of request, upload and download. A route is copied into
 * a Call or an Upload, and on the way back deliver brings the answer to the chosen executor, with
 * checkingCode turning a failing code in the dictionary into a ResponseError. The coroutine forms
 * wrap the callback forms in a Promise. A separate path, fill, parses the answer into a Response
 * object that the caller shares, and fillAndWait blocks until that is done.
 */
#include "api/api_service.h"

#include <future>

#include "api/errors.h"
#include "api/pipeline/call_log.h"
#include "api/routes/session_routes.h"
#include "foundation/decapitalising_decoder.h"
#include "platform/error/runtime_issue.h"
#include "platform/runtime/main_queue.h"

namespace tavoro::api {
namespace {

using nlohmann::json;
using transport::APIResponse;

/// Turns a dictionary that `isFailure` into the error that it tells of.
Completion<json> checkingCode(std::function<bool(const APIResponse&)> isFailure,
                              Completion<json> completion) {
  // A failed result is given an empty response, which has no code, so it passes on untouched. So
  // does a dictionary without a code: isFailure is asked only when there is one.
  return [isFailure = std::move(isFailure), completion = std::move(completion)](DataTaskPtr task,
                                                                                ResponseResult<json> result) {
    const APIResponse response = result ? APIResponse::from(*result) : APIResponse();
    if (response.code && isFailure(response)) {
      result = std::unexpected(ResponseError{statusCodeOf(task), response.code, response.error});
    }
    completion(std::move(task), std::move(result));
  };
}

}  // namespace

// The callback keeps its own copy of the promise. A failure handed to resume comes out of the
// awaited value as an exception, and resultOf makes it a Result again.
Task<Result<SessionAcquiringResult>> APIService::acquireSessionIfNeeded() {
  const platform::Promise<SessionAcquiringResult> promise;
  acquireSessionIfNeeded(
      [promise](Result<SessionAcquiringResult> result) { promise.resume(std::move(result)); });
  co_return co_await platform::resultOf(promise.value());
}

Task<AuthCredentialFetchingResult> APIService::fetchAuthCredentials() {
  const platform::Promise<AuthCredentialFetchingResult> promise;
  // The fetching result is itself the promised value, with its failures inside, so it is awaited
  // without resultOf.
  fetchAuthCredentials([promise](AuthCredentialFetchingResult result) { promise.resume(std::move(result)); });
  co_return co_await promise.value();
}

// The completion keeps a copy of the credential, because the answer is applied to it after this
// function has returned and the caller's reference may be gone.
void APIService::refreshCredential(const Credential& credential,
                                   std::function<void(ResponseResult<Credential>)> completion) {
  perform<RefreshResponse>(RefreshEndpoint(AuthCredential::from(credential)),
                           CompletionBlockExecutor::asyncMainExecutor(),
                           [credential, completion = std::move(completion)](
                               const DataTaskPtr&, ResponseResult<RefreshResponse> result) {
                             if (!result) return completion(std::unexpected(result.error()));
                             completion(result->appliedTo(credential));
                           });
}

void APIService::perform(const Request& request, CompletionBlockExecutor executor,
                         Completion<json> jsonDictionaryCompletion, DataTaskCallback onDataTaskCreated) {
  // Dereferences the code without a test, relying on checkingCode to have made it. The accepted
  // codes are copied since the answer arrives later: with 1000 accepted, 1000 passes and 2001
  // becomes an error.
  const auto isFailure = [accepted = request.successResponseCodes](const APIResponse& response) {
    return !accepted.contains(*response.code);
  };
  this->request(callOf(request, std::move(onDataTaskCreated)),
                deliver<json>(std::move(executor), callError,
                              checkingCode(isFailure, std::move(jsonDictionaryCompletion))));
}

// Takes the request by value, so the coroutine frame owns it; a reference could dangle if the task
// started after the caller's temporary had gone.
Task<Performed<json>> APIService::perform(Request request, DataTaskCallback onDataTaskCreated) {
  const platform::Promise<Performed<json>> promise;
  perform(request, CompletionBlockExecutor::immediateExecutor(), resuming(promise),
          std::move(onDataTaskCreated));
  co_return co_await promise.value();
}

void APIService::performUpload(const Request& request, transport::FileUpload files,
                               CompletionBlockExecutor executor, ProgressCallback uploadProgress,
                               Completion<json> jsonDictionaryCompletion) {
  // An upload is judged by its error text, not by successResponseCodes. Together with the test in
  // checkingCode, an answer fails here when it has both a code and an error text.
  const auto isFailure = [](const APIResponse& response) { return response.error.has_value(); };
  upload(uploadOf(request, std::move(files), std::move(uploadProgress)),
         deliver<json>(std::move(executor), uploadError,
                       checkingCode(isFailure, std::move(jsonDictionaryCompletion))));
}

// The URL is put together here from the host in use at the time of the call. The response and the
// file go to the completion as they come, without a check of any code.
void APIService::performDownload(const Request& request, std::filesystem::path destinationDirectory,
                                 CompletionBlockExecutor executor, DownloadCompletion completion) {
  download({.url = dohInterface()->getCurrentlyUsedHostUrl() + request.path,
            .destinationDirectoryURL = std::move(destinationDirectory),
            .headers = request.header,
            .customAuthCredential = request.authCredential,
            .nonDefaultTimeout = request.nonDefaultTimeout,
            .retryPolicy = request.retryPolicy},
           [executor = std::move(executor), completion = std::move(completion)](auto response, auto file) {
             // bind_front packs the arguments into the callable, so the executor can run it
             // without knowing them.
             executor.execute(std::bind_front(completion, std::move(response), std::move(file)));
           });
}

void APIService::performRequest(const Request& request, const json& parameters, const json& headers,
                                DataTaskCallback onDataTaskCreated, JSONCompletion jsonCompletion) {
  Call call = callOf(request, std::move(onDataTaskCreated));
  // The given parameters and headers replace those of the route; nothing is merged.
  call.parameters = parameters;
  call.headers = headers;
  this->request(std::move(call), std::move(jsonCompletion));
}

// A setting of the route takes effect on a call only if it is copied here, so a new field of
// Request needs a line here and, where it concerns uploads, in uploadOf.
Call APIService::callOf(const Request& route, DataTaskCallback onDataTaskCreated) {
  return {.method = route.method,
          .path = route.path,
          .parameters = route.calculatedParameters(),
          .headers = route.header,
          .authenticated = route.isAuth,
          .authRetry = route.authRetry,
          .customAuthCredential = route.authCredential,
          .nonDefaultTimeout = route.nonDefaultTimeout,
          .retryPolicy = route.retryPolicy,
          .successStatusCodes = route.successStatusCodes,
          .onDataTaskCreated = std::move(onDataTaskCreated)};
}

// The route's method, isAuth and authRetry are not passed on to an upload.
Upload APIService::uploadOf(const Request& route, transport::FileUpload files,
                            ProgressCallback uploadProgress) {
  return {.path = route.path,
          .parameters = route.calculatedParameters(),
          .payload = std::move(files),
          .headers = route.header,
          .customAuthCredential = route.authCredential,
          .nonDefaultTimeout = route.nonDefaultTimeout,
          .retryPolicy = route.retryPolicy,
          .successStatusCodes = route.successStatusCodes,
          .uploadProgress = std::move(uploadProgress)};
}

ResponseError APIService::callError(const DataTaskPtr& task, const Error& error) {
  return ResponseError::from(error, statusCodeOf(task));
}

// An error that is already a ResponseError keeps its own codes. Another kind is wrapped with the
// task's HTTP status and no response code.
ResponseError APIService::uploadError(const DataTaskPtr& task, const Error& error) {
  const auto* same = error.as<ResponseError>();
  return same != nullptr ? *same : ResponseError::around(error, statusCodeOf(task), std::nullopt);
}

// Returns nothing on success. The error body is looked for before decoding, because an error
// answer may lack the expected fields and would then be reported as a decoding failure. An
// exception from decode is returned as the underlying error and doesn't leave the function.
std::optional<ResponseError> APIService::decodeDictionary(const DataTaskPtr& task, const Result<json>& result,
                                                          const DictionaryDecoder& decode) {
  if (!result) return ResponseError::around(result.error(), statusCodeOf(task), std::nullopt);
  if (const auto body = transport::ErrorResponse::from(*result)) {
    return ResponseError{statusCodeOf(task), body->code, body->error,
                         transport::errorWithResponse("TavoroCore-Networking", body->code, nullptr,
                                                      body->error, body->errorDescription)};
  }
  try {
    decode(foundation::decapitalisingFirstLetter(), *result);
    return std::nullopt;
  } catch (...) {
    return ResponseError{.httpCode = statusCodeOf(task), .underlyingError = Error::current()};
  }
}

// The callbacks share ownership of the response, so it stays alive until the answer is parsed.
// Parsing and the completion both run through the executor.
void APIService::fill(Call call, std::shared_ptr<transport::Response> response,
                      CompletionBlockExecutor executor, DataTaskCallback completion) {
  auto parse = [response = std::move(response), completion = std::move(completion)](
                   const DataTaskPtr& task, const Result<json>& result) {
    const auto error = transport::parseNetworkCallResults(*response, transport::responseOf(task), result);
    if (error && result) {
      // An answer with a failing code may still hold fields that the caller wants.
      response->ParseResponse(*result);
      // Set after ParseResponse, so that the error of the call remains whatever the parsing did to
      // this field.
      response->error = error;
    }
    completion(task);
  };
  request(std::move(call), [executor = std::move(executor), parse](DataTaskPtr task, Result<json> result) {
    executor.execute(std::bind_front(parse, std::move(task), std::move(result)));
  });
}

// True means that the response holds no error. The refusal on the main thread returns false
// without touching the response, so its error field doesn't explain that case.
bool APIService::fillAndWait(const Request& route, std::shared_ptr<transport::Response> response) {
  if (platform::isMainThread()) {
    platform::reportIssue("A synchronous API call on the main thread would never get its answer");
    return false;
  }
  // std::promise can't be copied, so the callback holds it through a shared pointer, which also
  // keeps it alive until set_value has finished.
  auto filled = std::make_shared<std::promise<void>>();
  const std::future<void> done = filled->get_future();
  fill(callOf(route, nullptr), response, CompletionBlockExecutor::immediateExecutor(),
       [filled](const DataTaskPtr&) { filled->set_value(); });
  // There is no time limit. The response may be read only after this, since the completion fills
  // it on another thread.
  done.wait();
  if (response->error) logCallError(response->error->localizedDescription(), "exec(route:responseObject:)");
  return !response->error;
}

}  // namespace tavoro::api
