#include "api/pipeline/session_acquisition.h"

#include "api/errors.h"
#include "api/pipeline/call_road.h"
#include "api/routes/session_routes.h"
#include "platform/error/user_info_keys.h"

namespace tavoro::api {
namespace {

using transport::ChallengeProperties;

AuthCredentialFetchingResult lookUp(const ServiceState& service, const std::string& sessionUID) {
  const auto delegate = service.authDelegate.value().lock();
  if (!delegate) return WrongConfigurationNoDelegate();
  std::optional<AuthCredential> stored = delegate->storedCredential(sessionUID);
  if (!stored) return NotFound();
  return Found{std::move(*stored)};
}

std::unexpected<ResponseError> credentialLessFailure(const Error& error) {
  const auto* answer = error.as<ResponseError>();
  return std::unexpected(ResponseError{transport::httpCode(error),
                                       answer != nullptr ? answer->responseCode : std::nullopt,
                                       platform::localizedFailureReason(error), error});
}

}  // namespace

ChallengeProperties sessionChallenge(const ServiceState& service) {
  const foundation::ChallengeParametersProvider provider = service.challengeParametersProvider.value();
  if (!provider.provideParametersForSessionFetching) return {};
  return {provider.provideParametersForSessionFetching(), provider.prefix};
}

AuthCredentialFetchingResult lookUpAuthCredential(const ServiceState& service) {
  return lookUp(service, service.sessionUID.value());
}

Task<SessionAcquisitionResult> acquireUnauthSession(CallChain& chain, const ChallengeProperties& challenge,
                                                    std::string replacedUID) {
  const auto delegate = chain.service.authDelegate.value().lock();
  if (!delegate) co_return WrongConfigurationNoDelegate();

  const SessionsRequest route(challenge);
  SessionsRequestResponse session;
  const Answer answer = co_await performRoute(chain, route, RetryMode::background, session);
  if (!answer.result) {
    const Error& error = answer.result.error();
    co_return AcquiringError{ResponseError::around(error, answer.status(), error.localizedDescription())};
  }

  const Credential credential = Credential::from(session, session.UID, "", "");
  delegate->storeNewSession(credential);
  chain.service.replaceSessionUID(replacedUID, credential.UID);
  co_return Acquired{AuthCredential::from(credential), true};
}

Task<SessionAcquisitionResult> fetchExistingOrAcquireNewUnauthCredentials(
    CallChain& chain, const ChallengeProperties& challenge) {
  const std::string sessionUID = chain.service.sessionUID.value();
  const AuthCredentialFetchingResult stored = lookUp(chain.service, sessionUID);
  if (const auto* found = std::get_if<Found>(&stored)) co_return Acquired{found->credentials};
  co_return co_await acquireUnauthSession(chain, challenge, sessionUID);
}

Task<std::optional<AuthCredential>> storedCredential(CallChain& chain) {
  const Gate::Pass section = co_await chain.service.credentialSection.enter(chain);
  if (!section) co_return std::nullopt;
  AuthCredentialFetchingResult stored = lookUpAuthCredential(chain.service);
  if (auto* found = std::get_if<Found>(&stored)) co_return std::move(found->credentials);
  co_return std::nullopt;
}

Task<SessionAcquiringResult> acquireSessionIfNeeded(CallChain& chain, ChallengeProperties challenge) {
  const Gate::Pass section = co_await chain.service.credentialSection.enter(chain);
  const SessionAcquisitionResult result =
      co_await fetchExistingOrAcquireNewUnauthCredentials(chain, challenge);
  if (const auto* acquired = std::get_if<Acquired>(&result)) {
    if (acquired->isNew) co_return SessionFetchedAndAvailable{acquired->credential};
    co_return SessionAlreadyPresent{acquired->credential};
  }
  const auto* failed = std::get_if<AcquiringError>(&result);
  if (failed != nullptr && !failed->error.httpCode) throw Error(*failed->error.underlyingError);
  co_return SessionUnavailableAndNotFetched();
}

Task<std::expected<Credential, ResponseError>> fetchCredentialLessSession(CallChain& chain) {
  const ChallengeProperties challenge = sessionChallenge(chain.service);
  const Result<SessionAcquiringResult> acquired =
      co_await platform::resultOf(acquireSessionIfNeeded(chain, challenge));
  if (!acquired) co_return credentialLessFailure(acquired.error());
  const std::optional<AuthCredential> current = authCredential(*acquired);
  if (!current) co_return std::unexpected(ResponseError());

  CredentiallessRequest route(sessionChallenge(chain.service));
  route.authCredential = current;
  CredentiallessRequestResponse session;
  const Answer answer = co_await performRoute(chain, route, RetryMode::background, session);
  if (!answer.result) co_return credentialLessFailure(answer.result.error());

  Credential credential = Credential::from(session, session.UID, "", session.userID);
  credential.isCredentialLess = true;
  co_return credential;
}

}  // namespace tavoro::api
