#include "api/pipeline/response_code_handler.h"

#include "api/errors.h"
#include "api/pipeline/call_road.h"
#include "api/pipeline/screen_reports.h"
#include "api/pipeline/session_acquisition.h"
#include "api/pipeline/token_refresh.h"

namespace tavoro::api {
namespace {

using nlohmann::json;
using platform::DispatchQueue;
using transport::APIResponse;

Answer answerError(const PendingCall& call, const APIResponse& response) {
  return {call.task, failure(ResponseError{statusCodeOf(call.task), response.code, response.error})};
}

PendingCall addingHeaders(PendingCall call, const json& headers) {
  for (const auto& header : headers.items()) call.headers[header.key()] = header.value();
  return call;
}

/// The proof that another call is giving serves this one too. A call that is giving it itself, or whose wait
/// would hold that other call up, gets its answer's error.
Task<Answer> repeatAfterVerification(CallChain& chain, Gate& verification, PendingCall call,
                                     const APIResponse& response) {
  Gate::Pass turn = co_await verification.enter(chain);
  if (!turn) co_return answerError(call, response);
  turn.reset();
  call.authRetry = true;
  --call.authRetryRemains;
  co_return co_await beginRequest(chain, std::move(call));
}

/// The error for the screen, when `answer` says that the user should try another code.
std::optional<ResponseError> verificationCodeError(const Answer& answer) {
  const APIResponse response = apiResponseOf(answer.result);
  switch (answer.result ? response.code.value_or(0) : answer.result.error().code()) {
    case APIErrorCode::invalidVerificationCode:
    case APIErrorCode::tooManyVerificationCodes:
    case APIErrorCode::tooManyFailedVerificationAttempts:
    case APIErrorCode::humanVerificationAddressAlreadyTaken:
      if (answer.result) return ResponseError{answer.status(), response.code, response.error};
      return ResponseError{.httpCode = answer.status(), .underlyingError = answer.result.error()};
    default:
      return std::nullopt;
  }
}

void showHumanVerification(const ServiceState& service, const PendingCall& call, const APIResponse& response,
                           std::function<void(HumanVerifyFinishReason)> completion) {
  transport::HumanVerificationResponse demand;
  demand.ParseResponse(response.serialized());
  DispatchQueue::main().async([delegate = service.humanDelegate.value(), parameters = demand.parameters,
                               callURL = platform::URL::parse(call.path.substr(0, call.path.find('?'))),
                               completion = std::move(completion)] {
    if (const auto screen = delegate.lock())
      screen->requestHumanVerification(parameters, callURL, completion);
  });
}

/// Waits until a screen whose proof has been used has closed, whichever way it says so.
Task<void> awaitClosing(ScreenReports<HumanVerifyFinishReason>& screen, VerificationCodeBlock block) {
  DispatchQueue::main().async(
      std::bind_front(std::move(block), true, std::nullopt, screen.finisher(Close())));
  for (;;) {
    const std::optional<HumanVerifyFinishReason> report = co_await screen.next();
    if (report && !std::holds_alternative<Verification>(*report)) co_return;
  }
}

Task<Answer> verifyHuman(CallChain& chain, PendingCall call, APIResponse response) {
  ServiceState& service = chain.service;
  if (service.humanDelegate.value().expired()) co_return answerError(call, response);
  const Gate::Pass onScreen = service.humanVerification.tryEnter(chain);
  if (!onScreen) {
    co_return co_await repeatAfterVerification(chain, service.humanVerification, std::move(call), response);
  }

  ScreenReports<HumanVerifyFinishReason> screen;
  showHumanVerification(service, call, response, screen.completion());
  for (;;) {
    const std::optional<HumanVerifyFinishReason> report = co_await screen.next();
    const HumanVerifyFinishReason reason = report.value_or(Close());
    if (const auto* closed = std::get_if<CloseWithError>(&reason))
      response = {closed->code, closed->description};
    const auto* proof = std::get_if<Verification>(&reason);
    if (proof == nullptr) co_return answerError(call, response);

    PendingCall repeat = addingHeaders(call, proof->header);
    Answer answer = co_await beginRequest(chain, std::move(repeat));
    if (!proof->verificationCodeBlock) co_return answer;
    const std::optional<ResponseError> wrongCode = verificationCodeError(answer);
    if (!wrongCode) {
      co_await awaitClosing(screen, proof->verificationCodeBlock);
      co_return answer;
    }
    DispatchQueue::main().async(std::bind_front(proof->verificationCodeBlock, false, wrongCode, nullptr));
  }
}

Task<std::string> solveDeviceChallenge(const ServiceState& service,
                                       transport::DeviceVerifyParameters challenge) {
  const auto delegate = service.humanDelegate.value().lock();
  co_return delegate ? delegate->solveDeviceChallenge(challenge).value_or("") : "";
}

Task<Answer> verifyDevice(CallChain& chain, PendingCall call, const APIResponse& response) {
  ServiceState& service = chain.service;
  const Gate::Pass solving = service.deviceVerification.tryEnter(chain);
  if (!solving) {
    co_return co_await repeatAfterVerification(chain, service.deviceVerification, std::move(call), response);
  }

  transport::DeviceVerificationResponse demand;
  demand.ParseResponse(response.serialized());
  if (!demand.parameters) co_return answerError(call, response);
  const std::string solution =
      co_await platform::runOn(DispatchQueue::main(), solveDeviceChallenge(service, *demand.parameters));
  if (solution.empty()) co_return answerError(call, response);

  call.headers["X-QX-DV"] = solution;
  --call.authRetryRemains;
  co_return co_await beginRequest(chain, std::move(call));
}

Task<Answer> unlockScope(CallChain& chain, PendingCall call, const APIResponse& response) {
  Gate::Pass onScreen = chain.service.scopeUnlock.tryEnter(chain);
  if (!onScreen || chain.service.missingScopesDelegate.value().expired())
    co_return answerError(call, response);

  ScreenReports<MissingScopesFinishReason> screen;
  DispatchQueue::main().async([delegate = chain.service.missingScopesDelegate.value(),
                               context = QXResponseHandlerData(call), completion = screen.completion()] {
    if (const auto prompt = delegate.lock()) {
      prompt->requestScopeUnlock(context.customAuthCredential->userName, context, completion);
    }
  });
  const std::optional<MissingScopesFinishReason> report = co_await screen.next();
  onScreen.reset();
  const MissingScopesFinishReason reason = report.value_or(Closed());
  if (const auto* closed = std::get_if<ClosedWithError>(&reason)) {
    co_return Answer{call.task, failure(tavoroCourierError(closed->code, closed->description))};
  }
  if (!std::holds_alternative<Unlocked>(reason)) co_return answerError(call, response);

  // Unlocking may have replaced the stored tokens.
  const std::optional<AuthCredential> stored = co_await storedCredential(chain);
  if (stored && !isAnotherUser(*call.customAuthCredential, *stored)) call.customAuthCredential = stored;
  call.authenticated = true;
  call.authRetry = true;
  call.authRetryRemains = 3;
  co_return co_await beginRequest(chain, std::move(call));
}

void forceUpgrade(ServiceState& service, std::string message) {
  auto delegate = service.forceUpgradeDelegate.value().lock();
  if (!delegate || std::exchange(service.isForceUpgradeUIPresented, true)) return;
  DispatchQueue::main().async([delegate = std::move(delegate), message = std::move(message)] {
    delegate->showForcedUpgrade(message);
  });
}

}  // namespace

Task<Answer> handleResponseCode(CallChain& chain, PendingCall call, Answer answer,
                                const APIResponse& response) {
  switch (*response.code) {
    case APIErrorCode::badAppVersion:
    case APIErrorCode::badApiVersion:
      forceUpgrade(chain.service, response.error.value_or(""));
      break;
    case APIErrorCode::humanVerificationRequired:
      co_return co_await verifyHuman(chain, std::move(call), response);
    case APIErrorCode::deviceVerificationRequired:
      if (chain.service.humanDelegate.value().expired()) break;
      co_return co_await verifyDevice(chain, std::move(call), response);
    case APIErrorCode::lockedScopeRequired:
      if (!call.customAuthCredential) break;
      co_return co_await unlockScope(chain, std::move(call), response);
    default:
      break;
  }
  co_return answer;
}

}  // namespace tavoro::api
