#include "api/qx_api_service.h"

#include "api/errors.h"
#include "api/pipeline/call_log.h"
#include "api/pipeline/call_road.h"
#include "api/pipeline/session_acquisition.h"
#include "api/pipeline/token_refresh.h"
#include "api/pipeline/transfers.h"
#include "platform/error/fatal_error.h"

namespace tavoro::api {
namespace {

using platform::DispatchQueue;
using transport::PinningValidator;

constexpr std::int64_t retryBudget = 10;

template <class T>
using Work = std::move_only_function<Task<T>(CallChain& chain)>;

template <class T>
using WorkCompletion = std::type_identity_t<std::move_only_function<void(Result<T>)>>;

template <class T>
void assign(foundation::Atomic<T>& box, std::type_identity_t<T> value) {
  box.mutate([&](T& stored) { std::swap(stored, value); });
}

std::shared_ptr<ServiceState> makeState(const std::shared_ptr<transport::DoHInterface>& dohInterface,
                                        APIServiceOptions options,
                                        const std::shared_ptr<const PinningValidator>& defaultPinning) {
  const auto doh = std::dynamic_pointer_cast<transport::DoH>(dohInterface);
  if (!doh) platform::fatalError("DoH doesn't conform to DoH & ServerConfig");
  if (options.cacheToClear) options.cacheToClear->removeAllCachedResponses();

  const auto session = options.sessionFactory->createSessionInstance(doh->getCurrentlyUsedHostUrl());
  const bool noPinning = options.pinningProvider->noPinning();
  const auto pinning = options.pinningProvider->pinning();
  session->setChallenge(noPinning, pinning ? pinning : defaultPinning);
  doh->setUpCookieSynchronization(session->sessionConfiguration().httpCookieStorage);

  auto state = std::make_shared<ServiceState>(session);
  assign(state->doh, doh);
  assign(state->sessionUID, std::move(options.sessionUID));
  assign(state->challengeParametersProvider, std::move(options.challengeParametersProvider));
  return state;
}

/// A queue of its own, so that a completion that blocks holds up no other.
DispatchQueue completionQueue() {
  return DispatchQueue::background("tavoro.api.completion");
}

/// The one way onto the service's queue. However `work` ends, `completion` is called once, on `queue`.
template <class T>
void start(const std::shared_ptr<ServiceState>& state, Work<T> work, DispatchQueue queue,
           WorkCompletion<T> completion) {
  platform::spawn(state->queue,
                  [state, work = std::move(work), queue = std::move(queue),
                   completion = std::move(completion)]() mutable -> Task<void> {
                    CallChain chain(*state);
                    Result<T> outcome = co_await platform::resultOf(work(chain));
                    queue.async([completion = std::move(completion), outcome = std::move(outcome)]() mutable {
                      completion(std::move(outcome));
                    });
                  });
}

template <class T>
Task<T> startAndWait(std::shared_ptr<ServiceState> state, Work<T> work) {
  const platform::Promise<T> promise;
  start(state, std::move(work), state->queue,
        [promise](Result<T> outcome) { promise.resume(std::move(outcome)); });
  co_return co_await promise.value();
}

WorkCompletion<Answer> delivering(JSONCompletion completion) {
  return [completion = std::move(completion)](Result<Answer> answer) {
    if (!answer) return completion(nullptr, failure(answer.error()));
    completion(std::move(answer->task), std::move(answer->result));
  };
}

}  // namespace

bool QXAPIServicePinningProviderWrapper::noPinning() const {
  return QXAPIService::noPinning;
}

std::shared_ptr<const PinningValidator> QXAPIServicePinningProviderWrapper::pinning() const {
  return QXAPIService::pinning.value();
}

QXAPIService::QXAPIService(const std::shared_ptr<transport::DoHInterface>& doh, APIServiceOptions options)
    : state_(makeState(doh, std::move(options), nullptr)) {}

QXAPIService::QXAPIService(const transport::Environment& environment, APIServiceOptions options)
    : state_(makeState(environment.doh(), std::move(options), environment.pinning())) {}

std::shared_ptr<QXAPIService> QXAPIService::createAPIService(
    const std::shared_ptr<transport::DoHInterface>& doh, APIServiceOptions options) {
  return std::make_shared<QXAPIService>(doh, std::move(options));
}

std::shared_ptr<QXAPIService> QXAPIService::createAPIService(const transport::Environment& environment,
                                                             APIServiceOptions options) {
  return std::make_shared<QXAPIService>(environment, std::move(options));
}

std::shared_ptr<QXAPIService> QXAPIService::createAPIServiceWithoutSession(
    const std::shared_ptr<transport::DoHInterface>& doh, APIServiceOptions options) {
  options.sessionUID.clear();
  return createAPIService(doh, std::move(options));
}

std::shared_ptr<QXAPIService> QXAPIService::createAPIServiceWithoutSession(
    const transport::Environment& environment, APIServiceOptions options) {
  options.sessionUID.clear();
  return createAPIService(environment, std::move(options));
}

void QXAPIService::startRequest(Call call, BodyDecoder decoder, JSONCompletion completion) {
  auto work = [pending = PendingCall(std::move(call), std::move(decoder), retryBudget)](
                  CallChain& chain) mutable { return beginRequest(chain, std::move(pending)); };
  start<Answer>(state_, std::move(work), DispatchQueue::main(), delivering(std::move(completion)));
}

void QXAPIService::startUpload(Upload upload, BodyDecoder decoder, JSONCompletion completion) {
  auto work = [upload = std::move(upload), decoder = std::move(decoder)](CallChain& chain) mutable {
    return sendUpload(chain, std::move(upload), std::move(decoder));
  };
  start<Answer>(state_, std::move(work), completionQueue(), delivering(std::move(completion)));
}

void QXAPIService::download(Download download, DownloadCompletion downloadCompletion) {
  auto work = [download = std::move(download)](CallChain& chain) { return sendDownload(chain, download); };
  start<Downloaded>(state_, std::move(work), completionQueue(),
                    [completion = std::move(downloadCompletion)](Result<Downloaded> outcome) {
                      if (!completion) return;
                      if (!outcome) return completion(std::nullopt, failure(outcome.error()));
                      completion(std::move(outcome->response), std::move(outcome->file));
                    });
}

void QXAPIService::acquireSessionIfNeeded(std::function<void(Result<SessionAcquiringResult>)> completion) {
  auto work = [challenge = sessionChallenge(*state_)](CallChain& chain) {
    return api::acquireSessionIfNeeded(chain, challenge);
  };
  start<SessionAcquiringResult>(state_, std::move(work), completionQueue(), std::move(completion));
}

void QXAPIService::fetchAuthCredentials(std::function<void(AuthCredentialFetchingResult)> completion) {
  auto work = [](CallChain& chain) -> Task<AuthCredentialFetchingResult> {
    const Gate::Pass section = co_await chain.service.credentialSection.enter(chain);
    try {
      co_return lookUpAuthCredential(chain.service);
    } catch (...) {
      logCallError(Error::current().localizedDescription());
      co_return NotFound();
    }
  };
  start<AuthCredentialFetchingResult>(
      state_, work, completionQueue(),
      [completion = std::move(completion)](const Result<AuthCredentialFetchingResult>& outcome) {
        completion(*outcome);
      });
}

Task<ResponseResult<Credential>> QXAPIService::fetchCredentialForCredentialLessSession() {
  return startAndWait<ResponseResult<Credential>>(state_, fetchCredentialLessSession);
}

Task<AuthCredentialRefreshingResult> QXAPIService::refreshAuthCredential(
    AuthCredential failed, bool withUnsupportedUnauthenticatedSessions) {
  auto work = [=](CallChain& chain) -> Task<AuthCredentialRefreshingResult> {
    Gate::Pass section = co_await chain.service.credentialSection.enter(chain);
    co_return co_await api::refreshAuthCredential(chain, std::move(section), failed,
                                                  withUnsupportedUnauthenticatedSessions);
  };
  return startAndWait<AuthCredentialRefreshingResult>(state_, std::move(work));
}

std::string QXAPIService::sessionUID() const {
  return state_->sessionUID.value();
}

void QXAPIService::setSessionUID(std::string uid) {
  assign(state_->sessionUID, std::move(uid));
}

std::shared_ptr<transport::Session> QXAPIService::getSession() const {
  return state_->session;
}

std::shared_ptr<transport::DoHInterface> QXAPIService::dohInterface() const {
  return doh();
}

std::shared_ptr<transport::DoH> QXAPIService::doh() const {
  return state_->doh.value();
}

void QXAPIService::setDoh(std::shared_ptr<transport::DoH> doh) {
  assign(state_->doh, std::move(doh));
}

std::shared_ptr<AuthDelegate> QXAPIService::authDelegate() const {
  return state_->authDelegate.value().lock();
}

void QXAPIService::setAuthDelegate(std::weak_ptr<AuthDelegate> delegate) {
  assign(state_->authDelegate, std::move(delegate));
}

std::shared_ptr<APIServiceDelegate> QXAPIService::serviceDelegate() const {
  return state_->serviceDelegate.value().lock();
}

void QXAPIService::setServiceDelegate(std::weak_ptr<APIServiceDelegate> delegate) {
  assign(state_->serviceDelegate, std::move(delegate));
}

std::shared_ptr<HumanVerifyDelegate> QXAPIService::humanDelegate() const {
  return state_->humanDelegate.value().lock();
}

void QXAPIService::setHumanDelegate(std::weak_ptr<HumanVerifyDelegate> delegate) {
  assign(state_->humanDelegate, std::move(delegate));
}

std::shared_ptr<transport::ForceUpgradeDelegate> QXAPIService::forceUpgradeDelegate() const {
  return state_->forceUpgradeDelegate.value().lock();
}

void QXAPIService::setForceUpgradeDelegate(std::weak_ptr<transport::ForceUpgradeDelegate> delegate) {
  assign(state_->forceUpgradeDelegate, std::move(delegate));
}

std::shared_ptr<APIServiceLoggingDelegate> QXAPIService::loggingDelegate() const {
  return state_->loggingDelegate.value().lock();
}

void QXAPIService::setLoggingDelegate(std::weak_ptr<APIServiceLoggingDelegate> delegate) {
  assign(state_->loggingDelegate, std::move(delegate));
}

std::shared_ptr<MissingScopesDelegate> QXAPIService::missingScopesDelegate() const {
  return state_->missingScopesDelegate.value().lock();
}

void QXAPIService::setMissingScopesDelegate(std::weak_ptr<MissingScopesDelegate> delegate) {
  assign(state_->missingScopesDelegate, std::move(delegate));
}

foundation::ChallengeParametersProvider QXAPIService::challengeParametersProvider() const {
  return state_->challengeParametersProvider.value();
}

void QXAPIService::setChallengeParametersProvider(foundation::ChallengeParametersProvider provider) {
  assign(state_->challengeParametersProvider, std::move(provider));
}

}  // namespace tavoro::api
