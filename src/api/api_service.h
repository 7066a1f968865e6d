#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "api/api.h"
#include "api/credential_results.h"
#include "api/delegates.h"
#include "api/verification_delegates.h"
#include "foundation/challenge.h"
#include "foundation/completion_block_executor.h"
#include "platform/runtime/promise.h"
#include "transport/doh_interface.h"
#include "transport/force_upgrade_delegate.h"

namespace tavoro::api {

using foundation::CompletionBlockExecutor;
using transport::Request;

template <class T>
using ResponseResult = std::expected<T, ResponseError>;

template <class T>
using Completion = std::function<void(DataTaskPtr task, ResponseResult<T> result)>;

/// Success or failure is in the response object's `error`.
template <class T>
using ResponseCompletion = std::function<void(DataTaskPtr task, std::shared_ptr<T> response)>;

template <class T>
struct Performed {
  DataTaskPtr task;
  T value;
};

/// What features call the API through: they describe a call as a `Request` and pick the form of its answer.
///
///     const SettingsEndpoint route;
///     const auto settings = co_await service->perform<SettingsResponse>(route);
///
/// Safe from any thread. Every completion is called exactly once; the main queue must be running. An awaited
/// form throws the `ResponseError`, or `CancellationError`, which ends the wait and not the call.
class APIService : public API, public transport::RequestPerforming {
 public:
  virtual std::string sessionUID() const = 0;
  virtual void setSessionUID(std::string uid) = 0;
  virtual std::shared_ptr<transport::Session> getSession() const = 0;
  virtual std::shared_ptr<transport::DoHInterface> dohInterface() const = 0;
  std::string signUpDomain() const { return dohInterface()->getSignUpString(); }

  // Delegates are held weakly: one that has gone is null.
  virtual std::shared_ptr<AuthDelegate> authDelegate() const = 0;
  virtual void setAuthDelegate(std::weak_ptr<AuthDelegate> delegate) = 0;
  virtual std::shared_ptr<APIServiceDelegate> serviceDelegate() const = 0;
  virtual void setServiceDelegate(std::weak_ptr<APIServiceDelegate> delegate) = 0;
  virtual std::shared_ptr<HumanVerifyDelegate> humanDelegate() const = 0;
  virtual void setHumanDelegate(std::weak_ptr<HumanVerifyDelegate> delegate) = 0;
  virtual std::shared_ptr<transport::ForceUpgradeDelegate> forceUpgradeDelegate() const = 0;
  virtual void setForceUpgradeDelegate(std::weak_ptr<transport::ForceUpgradeDelegate> delegate) = 0;

  virtual foundation::ChallengeParametersProvider challengeParametersProvider() const = 0;
  virtual void setChallengeParametersProvider(foundation::ChallengeParametersProvider provider) = 0;

  /// Finds the stored session or else acquires one without a user. Fails only when no server answered.
  /// Completes on a background queue.
  virtual void acquireSessionIfNeeded(std::function<void(Result<SessionAcquiringResult>)> completion) = 0;
  Task<Result<SessionAcquiringResult>> acquireSessionIfNeeded();

  /// Looks the stored credential up, after any refresh under way. Completes on a background queue.
  virtual void fetchAuthCredentials(std::function<void(AuthCredentialFetchingResult)> completion) = 0;
  Task<AuthCredentialFetchingResult> fetchAuthCredentials();

  /// A session that is tied to no account. It is not stored and does not become the current one.
  virtual Task<ResponseResult<Credential>> fetchCredentialForCredentialLessSession() = 0;

  /// Trades the credential's refresh token for new tokens, and stores nothing. Completes on the main queue.
  void refreshCredential(const Credential& credential,
                         std::function<void(ResponseResult<Credential>)> completion);

  // The answer as a dictionary. A "Code" outside the route's `successResponseCodes` is a failure.

  void perform(const Request& request, CompletionBlockExecutor executor,
               Completion<nlohmann::json> jsonDictionaryCompletion, DataTaskCallback onDataTaskCreated = {});
  Task<Performed<nlohmann::json>> perform(Request request, DataTaskCallback onDataTaskCreated = {});

  // The answer decoded as a `T`, with the first letter of its keys lowered.

  template <class T>
  void perform(const Request& request, CompletionBlockExecutor executor, Completion<T> decodableCompletion,
               DataTaskCallback onDataTaskCreated = {}) {
    this->template request<T>(callOf(request, std::move(onDataTaskCreated)),
                              deliver<T>(std::move(executor), callError, std::move(decodableCompletion)));
  }

  template <class T>
  Task<Performed<T>> perform(Request request, DataTaskCallback onDataTaskCreated = {}) {
    const platform::Promise<Performed<T>> promise;
    perform<T>(request, CompletionBlockExecutor::immediateExecutor(), resuming(promise),
               std::move(onDataTaskCreated));
    co_return co_await promise.value();
  }

  // The answer parsed into the given object, which also takes the failure.

  template <std::derived_from<transport::Response> T>
  void perform(const Request& request, std::shared_ptr<T> response, CompletionBlockExecutor executor,
               std::type_identity_t<ResponseCompletion<T>> responseCompletion,
               DataTaskCallback onDataTaskCreated = {}) {
    auto complete = [response, completion = std::move(responseCompletion)](DataTaskPtr task) {
      completion(std::move(task), response);
    };
    fill(callOf(request, std::move(onDataTaskCreated)), response, std::move(executor), std::move(complete));
  }

  template <std::derived_from<transport::Response> T>
  Task<Performed<std::shared_ptr<T>>> perform(Request request, std::shared_ptr<T> response,
                                              DataTaskCallback onDataTaskCreated = {}) {
    const platform::Promise<Performed<std::shared_ptr<T>>> promise;
    perform(request, response, CompletionBlockExecutor::immediateExecutor(), resuming(promise),
            std::move(onDataTaskCreated));
    co_return co_await promise.value();
  }

  // Transfers. An uploaded answer's dictionary with both a "Code" and an "Error" is a failure.

  using ProgressCallback = transport::Session::ProgressCallback;

  void performUpload(const Request& request, transport::FileUpload files, CompletionBlockExecutor executor,
                     ProgressCallback uploadProgress, Completion<nlohmann::json> jsonDictionaryCompletion);

  template <class T>
  void performUpload(const Request& request, transport::FileUpload files, CompletionBlockExecutor executor,
                     ProgressCallback uploadProgress, Completion<T> decodableCompletion) {
    upload<T>(uploadOf(request, std::move(files), std::move(uploadProgress)),
              deliver<T>(std::move(executor), uploadError, std::move(decodableCompletion)));
  }

  void performDownload(const Request& request, std::filesystem::path destinationDirectory,
                       CompletionBlockExecutor executor, DownloadCompletion completion);

  void performRequest(const Request& request, const nlohmann::json& parameters, const nlohmann::json& headers,
                      DataTaskCallback onDataTaskCreated, JSONCompletion jsonCompletion) override;

  // The older forms, which complete on the main queue unless they are told otherwise.

  /// Blocks until the answer is there, so it is for neither the main thread nor a queue. Null after a
  /// failure.
  template <std::derived_from<transport::Response> T>
  std::shared_ptr<T> exec(const Request& route, std::shared_ptr<T> responseObject) {
    return fillAndWait(route, responseObject) ? responseObject : nullptr;
  }

  template <std::derived_from<transport::Response> T>
  void exec(const Request& route, std::shared_ptr<T> responseObject,
            std::type_identity_t<ResponseCompletion<T>> complete,
            CompletionBlockExecutor executor = CompletionBlockExecutor::asyncMainExecutor()) {
    perform(route, std::move(responseObject), std::move(executor), std::move(complete));
  }

  /// Unlike `perform`, these two take any answer with a "Code" and an "Error" for a failure.
  template <class T>
  void exec(const Request& route, Completion<T> complete) {
    request(callOf(route, nullptr), decodingDictionary<T>(std::move(complete)));
  }

  template <class T>
  void exec(const Request& route, std::function<void(ResponseResult<T>)> complete) {
    exec<T>(route, withoutTask(std::move(complete)));
  }

  using API::upload;

  template <class T>
  void upload(const Request& route, transport::FileUpload files, ProgressCallback uploadProgress,
              Completion<T> complete) {
    upload(uploadOf(route, std::move(files), std::move(uploadProgress)),
           decodingDictionary<T>(std::move(complete)));
  }

  template <class T>
  void upload(const Request& route, transport::FileUpload files, ProgressCallback uploadProgress,
              std::function<void(ResponseResult<T>)> complete) {
    upload<T>(route, std::move(files), std::move(uploadProgress), withoutTask(std::move(complete)));
  }

 private:
  using ErrorMapping = ResponseError (*)(const DataTaskPtr& task, const Error& error);
  using DictionaryDecoder = std::function<void(const platform::JSONDecoder&, const nlohmann::json&)>;

  static Call callOf(const Request& route, DataTaskCallback onDataTaskCreated);
  static Upload uploadOf(const Request& route, transport::FileUpload files, ProgressCallback uploadProgress);
  static ResponseError callError(const DataTaskPtr& task, const Error& error);
  static ResponseError uploadError(const DataTaskPtr& task, const Error& error);
  static std::optional<ResponseError> decodeDictionary(const DataTaskPtr& task,
                                                       const Result<nlohmann::json>& result,
                                                       const DictionaryDecoder& decode);

  void fill(Call call, std::shared_ptr<transport::Response> response, CompletionBlockExecutor executor,
            DataTaskCallback completion);
  bool fillAndWait(const Request& route, std::shared_ptr<transport::Response> response);

  template <class T>
  static DecodableCompletion<T> deliver(CompletionBlockExecutor executor, ErrorMapping mapError,
                                        Completion<T> completion) {
    return [=](DataTaskPtr task, Result<T> result) {
      executor.execute([mapError, completion, task = std::move(task), result = std::move(result)]() mutable {
        if (!result) return completion(task, std::unexpected(mapError(task, result.error())));
        completion(task, ResponseResult<T>(std::in_place, std::move(*result)));
      });
    };
  }

  template <class T>
  static JSONCompletion decodingDictionary(Completion<T> completion) {
    return [completion = std::move(completion)](DataTaskPtr task, Result<nlohmann::json> result) {
      ResponseResult<T> outcome = std::unexpected(ResponseError());
      const auto decode = [&](const platform::JSONDecoder& decoder, const nlohmann::json& dictionary) {
        outcome = ResponseResult<T>(std::in_place, decoder.decodeValue<T>(dictionary));
      };
      if (auto error = decodeDictionary(task, result, decode)) outcome = std::unexpected(std::move(*error));
      platform::DispatchQueue::main().async(std::bind_front(completion, task, std::move(outcome)));
    };
  }

  template <class T>
  static Completion<T> withoutTask(std::function<void(ResponseResult<T>)> complete) {
    return [complete = std::move(complete)](const DataTaskPtr&, ResponseResult<T> result) {
      complete(std::move(result));
    };
  }

  template <class T>
  static Completion<T> resuming(platform::Promise<Performed<T>> promise) {
    return [promise](DataTaskPtr task, ResponseResult<T> result) {
      if (result) {
        promise.resume(Performed<T>{std::move(task), std::move(*result)});
      } else {
        promise.resume(failure(result.error()));
      }
    };
  }
};

}  // namespace tavoro::api
