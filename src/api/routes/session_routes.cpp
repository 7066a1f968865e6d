#include "api/routes/session_routes.h"

#include "api/errors.h"
#include "platform/url/url.h"

namespace tavoro::api {

using transport::ChallengeProperties;
using transport::Credential;
using transport::HTTPMethod;

SessionsRequest::SessionsRequest(std::optional<ChallengeProperties> challenge)
    : Request{.path = "/auth/v4/sessions",
              .method = HTTPMethod::post,
              .isAuth = false,
              .challengeProperties = std::move(challenge)} {}

CredentiallessRequest::CredentiallessRequest(std::optional<ChallengeProperties> challenge)
    : Request{.path = "/auth/v4/credentialless",
              .method = HTTPMethod::post,
              .challengeProperties = std::move(challenge)} {}

RefreshEndpoint::RefreshEndpoint(const transport::AuthCredential& credential)
    : Request{.path = "/auth/v4/refresh",
              .method = HTTPMethod::post,
              .parameters = {{"ResponseType", "token"},
                             {"GrantType", "refresh_token"},
                             {"RefreshToken", credential.refreshToken},
                             {"RedirectURI", "http://tavoro.example"}},
              .authCredential = credential} {}

Credential RefreshResponse::appliedTo(const Credential& old) const {
  Credential refreshed = Credential::from(*this, old.UID, old.userName, old.userID);
  refreshed.secondPassword = old.secondPassword;
  refreshed.isCredentialLess = old.isCredentialLess;
  return refreshed;
}

ForkSessionRequest::ForkSessionRequest(const UseCase& useCase, std::optional<platform::Duration> timeout)
    : Request{.path = "/auth/v4/sessions/forks",
              .nonDefaultTimeout = timeout,
              .retryPolicy = transport::RetryMode::background} {
  if (const auto* push = std::get_if<PushFork>(&useCase)) {
    method = HTTPMethod::post;
    parameters = {{"ChildClientID", push->clientId},
                  {"Independent", push->independent ? 1 : 0},
                  {"UserCode", push->userCode}};
    if (push->payload) parameters["Payload"] = *push->payload;
  } else if (const auto* pull = std::get_if<PullFork>(&useCase)) {
    if (pull->selector.empty() || pull->selector == "." || pull->selector == "..") {
      throw apiServiceError(APIErrorCode::badParameter, "The session selector is not valid");
    }
    path = std::string(pullPathPrefix) + platform::percentEncoded(pull->selector);
  }
}

}  // namespace tavoro::api
