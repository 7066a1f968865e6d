#include "api/pipeline/call_road.h"

#include <fmt/core.h>

#include "api/errors.h"
#include "api/pipeline/call_log.h"
#include "api/pipeline/exchange.h"
#include "api/pipeline/response_code_handler.h"
#include "api/pipeline/session_acquisition.h"
#include "api/pipeline/token_refresh.h"
#include "api/qx_api_service.h"
#include "api/translations.h"
#include "transport/url_error.h"

namespace tavoro::api {
namespace {

constexpr int unauthorized = 401;

std::string nameOf(const Call& call) {
  return fmt::format("{} {}", description(call.method), call.path);
}

void reportInvalidUnauthRequest(const Call& call) {
  const bool hasNoUser = call.customAuthCredential && call.customAuthCredential->userID.empty();
  if (call.authenticated && hasNoUser && QXAPIService::reportInvalidUnauthRequests) {
    logCallError("Unauth credentials used for authenticated route: " + call.path);
  }
}

/// Sends the call to one host after another, for as long as alternative routing has one to offer.
Task<Answer> send(ServiceState& service, const PendingCall& call) {
  std::optional<std::string> sessionID;
  if (call.customAuthCredential) sessionID = call.customAuthCredential->sessionID;

  for (;;) {
    const auto doh = service.doh.value();
    const Destination destination = Destination::ofPath(*doh, call.path);
    std::optional<transport::SessionRequest> request;
    try {
      request = buildSessionRequest(service, destination, call);
    } catch (const Error& error) {
      co_return Answer{nullptr, failure(error)};
    }

    const platform::Promise<transport::SessionAnswer> answered;
    service.session->request(*request, call.onDataTaskCreated,
                             [answered](transport::SessionAnswer sent) { answered.resume(std::move(sent)); });
    const transport::SessionAnswer sent = co_await answered.value();
    Answer answer = readAnswer(service, sent, call.decoder);

    std::optional<Error> routingError;
    if (!answer.result) routingError = answer.result.error();
    if (const auto reason = service.session->failsTLS(*request)) {
      routingError = tavoroCourierError(APIErrorCode::tls, *reason);
    }

    const platform::Promise<bool> routed;
    doh->handleErrorResolvingProxyDomainAndSynchronizingCookiesIfNeeded(
        destination.url, request->request().headers, sessionID, transport::responseOf(answer.task),
        routingError, CompletionBlockExecutor::immediateExecutor(),
        [routed](bool hasAnotherHost) { routed.resume(hasAnotherHost); });
    const bool hasAnotherHost = co_await routed.value();
    // The routing error for a TLS failure does not tell whether an earlier connection took the request.
    if (hasAnotherHost && (answer.result || transport::isSafeToRepeat(answer.result.error()))) continue;

    if (doh->errorIndicatesDoHSolvableProblem(routingError)) {
      answer.result =
          failure(tavoroCourierError(APIErrorCode::potentiallyBlocked,
                                     l10n(SRTranslations::_core_api_might_be_blocked_message), routingError));
    }
    co_return answer;
  }
}

/// By the HTTP status; without one, by the answer's code or the error's.
bool isUnauthorized(const Answer& answer, const transport::APIResponse& response) {
  if (const std::optional<int> status = answer.status()) return status == unauthorized;
  return (answer.result ? response.code : answer.result.error().code()) == unauthorized;
}

/// A 401 is answered at most once.
Task<Answer> sendSecondAttempt(CallChain& chain, PendingCall call, AuthCredential credential) {
  call.customAuthCredential = std::move(credential);
  call.authRetry = false;
  call.authRetryRemains = 0;
  return performRequestHavingFetchedCredentials(chain, std::move(call));
}

Task<Answer> acquireSessionAfter401(CallChain& chain, Gate::Pass section, PendingCall call) {
  logCallProgress("Acquiring session for " + nameOf(call) + " after receiving 401");
  const transport::ChallengeProperties challenge = sessionChallenge(chain.service);
  const SessionAcquisitionResult result =
      co_await fetchExistingOrAcquireNewUnauthCredentials(chain, challenge);
  section.reset();

  if (const auto* acquired = std::get_if<Acquired>(&result)) {
    co_return co_await sendSecondAttempt(chain, std::move(call), acquired->credential);
  }
  // Whatever the failure's code demands was put to the delegates on the session request's own road.
  if (const auto* failed = std::get_if<AcquiringError>(&result)) {
    const ResponseError& error = failed->error;
    co_return Answer{call.task, failure(error.responseCode ? Error(error) : *error.underlyingError)};
  }
  co_return Answer{nullptr, failure(*toNSError(WrongConfigurationNoDelegate()))};
}

/// Logs a refresh that gave no credential, and returns the call's error.
Error reportFailedRefresh(const Call& call, const AuthCredentialRefreshingResult& result) {
  const auto log = [&](const std::string& text) { logCallProgress(nameOf(call) + " error: " + text); };
  if (const auto* logout = std::get_if<Logout>(&result)) {
    const ResponseError& error = logout->underlyingError;
    log(error.errorDescription().value_or(""));
    return error.underlyingError.value_or(
        tavoroCourierError(error.bestShotAtReasonableErrorCode(), error.localizedDescription()));
  }
  if (const auto* failed = std::get_if<RefreshingError>(&result)) {
    const transport::AuthErrors& error = failed->underlyingError;
    log(error.description());
    return tavoroCourierError(error.codeInNetworking(), error.localizedDescription());
  }
  Error error = tavoroCourierError(0, "Refreshing credentials failed");
  log(error.localizedDescription());
  return error;
}

Task<Answer> refreshAfter401(CallChain& chain, Gate::Pass section, PendingCall call) {
  const AuthCredentialRefreshingResult result =
      co_await refreshAuthCredential(chain, std::move(section), *call.customAuthCredential, false);
  const auto* refreshed = std::get_if<Refreshed>(&result);
  if (refreshed == nullptr) co_return Answer{call.task, failure(reportFailedRefresh(call, result))};

  logCallProgress(fmt::format("Retrying {} request at {} after refreshing credentials",
                              description(call.method), call.path));
  // The caller's headers and retry mode are for the first attempt only.
  call.headers = nlohmann::json::object();
  call.retryPolicy = RetryMode::userInitiated;
  co_return co_await sendSecondAttempt(chain, std::move(call), refreshed->credentials);
}

void logResponseCode(const Call& call, const Answer& answer, std::int64_t code) {
  if (answer.result) return logCallProgress(fmt::format("{} got response code {}", nameOf(call), code));
  const auto text = answer.result.error().as<ResponseError>()->errorDescription();
  logCallProgress(fmt::format("{} code {} and error {}", nameOf(call), code, text.value_or("")));
}

}  // namespace

Task<Answer> beginRequest(CallChain& chain, PendingCall call) {
  logCallProgress(fmt::format("Started {} request for {}", description(call.method), call.path));
  if (!call.customAuthCredential) call.customAuthCredential = co_await storedCredential(chain);
  co_return co_await performRequestHavingFetchedCredentials(chain, std::move(call));
}

Task<Answer> performRequestHavingFetchedCredentials(CallChain& chain, PendingCall call) {
  reportInvalidUnauthRequest(call);
  Answer answer = co_await send(chain.service, call);
  call.task = answer.task;
  if (answer.result && (call.decoder || answer.result->empty())) co_return answer;

  const transport::APIResponse response = apiResponseOf(answer.result);
  if (answer.result && !response.code) {
    co_return Answer{answer.task, failure(tavoroCourierError(0, "Unable to parse successful response"))};
  }

  const bool mayRecover = !call.customAuthCredential || (call.authRetry && call.authRetryRemains > 0);
  if (isUnauthorized(answer, response) && mayRecover) {
    // Refused to a request that is itself part of credential work: its 401 stands.
    Gate::Pass section = co_await chain.service.credentialSection.enter(chain);
    const auto recover = call.customAuthCredential ? refreshAfter401 : acquireSessionAfter401;
    if (section) co_return co_await recover(chain, std::move(section), std::move(call));
  }

  if (!response.code) co_return answer;
  logResponseCode(call, answer, *response.code);
  co_return co_await handleResponseCode(chain, std::move(call), std::move(answer), response);
}

}  // namespace tavoro::api
