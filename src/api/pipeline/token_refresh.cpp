#include "api/pipeline/token_refresh.h"

#include <fmt/core.h>

#include "api/errors.h"
#include "api/pipeline/call_road.h"
#include "api/pipeline/session_acquisition.h"
#include "api/routes/session_routes.h"
#include "foundation/qx_log.h"
#include "telemetry/events/general_events.h"
#include "telemetry/observability_env.h"

namespace tavoro::api {
namespace {

using transport::AuthErrors;
using Failure = APIServiceAccessTokenRefreshErrorForLogging::Kind;
using Success = APIServiceAccessTokenRefreshSuccessReasonForLogging;

constexpr int maximumRequests = 3;

APISessionTypeForLogging sessionTypeOf(const AuthCredential& credential) {
  using enum APISessionTypeForLogging;
  return credential.userID.empty() ? unauthenticated : authenticated;
}

/// One turn of a refresh in the credential section. It keeps to the session that was current when it began.
class RefreshAttempt {
 public:
  /// Nothing asks for another attempt.
  using Outcome = std::optional<AuthCredentialRefreshingResult>;

  RefreshAttempt(CallChain& chain, const AuthCredential& failed, bool isLegacy)
      : chain_(chain), failed_(failed), isLegacy_(isLegacy) {}

  Task<Outcome> run(bool maySendRequest) {
    if (logger_) logger_->tokenRefreshStarted(sessionUID_, sessionTypeOf(failed_));
    if (!delegate_) {
      logFailure(Failure::noAuthDelegate);
      countFailure();
      co_return WrongConfigurationNoDelegate();
    }
    const std::optional<AuthCredential> stored = delegate_->storedCredential(sessionUID_);
    if (!stored || isAnotherUser(failed_, *stored)) {
      logFailure(Failure::noAccessTokenToBeRefreshed);
      co_return NoCredentialsToBeRefreshed();
    }
    if (stored->accessToken != failed_.accessToken) {
      logSuccess(*stored, Success::freshAccessTokenAlreadyAvailable);
      co_return Refreshed{*stored};
    }
    if (!maySendRequest) {
      logFailure(Failure::tooManyRefreshingAttempts);
      co_return TooManyRefreshingAttempts();
    }

    const RefreshEndpoint route(*stored);
    RefreshResponse tokens;
    const Answer answer = co_await performRoute(chain_, route, RetryMode::userInitiated, tokens);
    if (answer.result) co_return store(tokens.appliedTo(Credential::from(*stored)));
    const AuthErrors error = authErrorsFrom(ResponseError::from(answer.result.error(), answer.status()));
    co_return co_await handleFailure(error);
  }

 private:
  Refreshed store(const Credential& credential) {
    const AuthCredential refreshed = AuthCredential::from(credential);
    logSuccess(refreshed, Success::accessTokenRefreshed);
    delegate_->storeRefreshedCredential(credential, sessionUID_);
    chain_.service.replaceSessionUID(sessionUID_, credential.UID);
    return {refreshed};
  }

  Task<Outcome> handleFailure(const AuthErrors& error) {
    if (error.kind == AuthErrors::Kind::networkingError) {
      const ResponseError& cause = *error.originalError;
      const bool isRejected = cause.httpCode == 400 || cause.httpCode == APIErrorCode::HTTP422;
      if (isRejected && (isLegacy_ || !failed_.userID.empty())) co_return logOut(cause);
      if (isRejected) co_return co_await replaceUnauthSession(cause);
      if (cause.underlyingError &&
          cause.underlyingError->code() == APIErrorCode::AuthErrorCode::localCacheBad) {
        logFailure(Failure::localCacheBadRefreshRetried);
        if (!isLegacy_) countFailure();
        co_return std::nullopt;
      }
    }
    logFailure(Failure::refreshFailedWithAuthError, error);
    if (!isLegacy_) countFailure();
    co_return RefreshingError{error};
  }

  Logout logOut(const ResponseError& cause) {
    logFailure(isLegacy_ ? Failure::legacyRefreshFailedWithLogout : Failure::refreshFailedWithLogout);
    if (!isLegacy_) countFailure();
    logInvalidation("Authenticated", cause);
    delegate_->authenticatedSessionEnded(sessionUID_);
    return {cause};
  }

  Task<Outcome> replaceUnauthSession(const ResponseError& cause) {
    logFailure(Failure::unauthSessionInvalidatedAndRefetched);
    logInvalidation("Unauthenticated", cause);
    delegate_->unauthenticatedSessionEnded(sessionUID_);

    const transport::ChallengeProperties challenge = sessionChallenge(chain_.service);
    const SessionAcquisitionResult result = co_await acquireUnauthSession(chain_, challenge, sessionUID_);
    if (const auto* acquired = std::get_if<Acquired>(&result)) co_return Refreshed{acquired->credential};
    countFailure();
    if (const auto* failed = std::get_if<AcquiringError>(&result)) {
      co_return RefreshingError{{.kind = AuthErrors::Kind::networkingError, .originalError = failed->error}};
    }
    co_return WrongConfigurationNoDelegate();
  }

  void logSuccess(const AuthCredential& credential, Success reason) const {
    if (logger_) logger_->tokenRefreshSucceeded(sessionUID_, sessionTypeOf(credential), reason);
  }

  void logFailure(Failure kind, std::optional<AuthErrors> error = {}) const {
    if (logger_) logger_->tokenRefreshFailed(sessionUID_, sessionTypeOf(failed_), {kind, std::move(error)});
  }

  void logInvalidation(std::string_view session, const ResponseError& cause) const {
    const std::string line = fmt::format(
        "{} session invalidated in handleRefreshingResults{}(_:_:_:_:_:_:) due to Optional({}) ({})", session,
        isLegacy_ ? "WithUnsupportedUnauthenticatedSessions" : "", *cause.httpCode,
        cause.responseCode.value_or(0));
    foundation::QXLog::signpost(line, "default", foundation::LogLevel::info,
                                foundation::CrashReportingBreadcrumbType::empty, nullptr, false);
  }

  void countFailure() const {
    using enum telemetry::AuthenticationState;
    telemetry::ObservabilityEnv::report(
        telemetry::tokenRefreshFailureTotal(failed_.userID.empty() ? unauthenticated : authenticated));
  }

  CallChain& chain_;
  const AuthCredential& failed_;
  const bool isLegacy_;
  const std::string sessionUID_ = chain_.service.sessionUID.value();
  const std::shared_ptr<AuthDelegate> delegate_ = chain_.service.authDelegate.value().lock();
  const std::shared_ptr<APIServiceLoggingDelegate> logger_ = chain_.service.loggingDelegate.value().lock();
};

}  // namespace

Task<AuthCredentialRefreshingResult> refreshAuthCredential(CallChain& chain, Gate::Pass section,
                                                           AuthCredential failed,
                                                           bool withUnsupportedUnauthenticatedSessions) {
  for (int requests = 0; section; ++requests) {
    RefreshAttempt attempt(chain, failed, withUnsupportedUnauthenticatedSessions);
    RefreshAttempt::Outcome outcome = co_await attempt.run(requests < maximumRequests);
    section.reset();
    if (outcome) co_return std::move(*outcome);
    section = co_await chain.service.credentialSection.enter(chain);
  }
  co_return TooManyRefreshingAttempts();
}

}  // namespace tavoro::api
