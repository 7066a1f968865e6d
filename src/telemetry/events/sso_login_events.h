/*
 * Defines the counters of the single-sign-on screens, token calls and web page loads. Screen
 * states and results are passed as enumerators, while a CallCounter also accepts the ResponseError
 * of a failed call. Page loads go through ssoWebPageLoadCountTotal, which derives the status from
 * the response code and chooses between two counters.
 */
#pragma once

#include <optional>

#include "foundation/either.h"
#include "telemetry/http_status.h"
#include "telemetry/shared_labels.h"

// Counters of the single-sign-on login and its screens.
namespace tavoro::telemetry {

TAVORO_LABEL_ENUM(SSOAuthScreenState, passwordSetup, passwordInput, passwordChange, requireAdmin,
                  waitingAdmin, waitingMember, deviceRejected, deviceGranted)
TAVORO_LABEL_ENUM(SSOAuthMemberApprovalScreenState, confirmed, error, idle, rejected)
TAVORO_LABEL_ENUM(SSOObtainChallengeTokenStatus, http2xx, http4xx, http5xx, ssoDomainNotFound, unknown)

inline constexpr Counter<SSOAuthScreenState> ssoScreenState{"ios_core_auth_sso_screenState_total",
                                                            {"state_id"}};
inline constexpr Counter<SSOAuthMemberApprovalScreenState> ssoAuthMemberApprovalScreenState{
    "ios_core_auth_sso_memberApproval_screenState_total", {"state_id"}};
// A ResponseError with code 401 is counted as http4xx, one without a code as unknown.
inline constexpr CallCounter<HTTPResponseCodeStatus> ssoAuthWithTokenTotalEvent{
    {"ios_core_login_sso_auth_total"}};
inline constexpr CallCounter<HTTPResponseCodeStatus> ssoIDPPageLoadCountTotal{
    {"ios_core_login_ssoIdentityProvider_pageLoad_total"}};
inline constexpr CallCounter<HTTPResponseCodeStatus> ssoTavoroPageLoadCountTotal{
    {"ios_core_login_ssoTavoro_pageLoad_total"}};
inline constexpr Counter<SuccessOrFailureOrCanceledStatus> ssoIdentityProviderLoginResult{
    "ios_core_login_ssoIdentityProvider_result_total"};
// The error overload can only give http4xx, http5xx or unknown, so ssoDomainNotFound has to be
// passed as a status.
inline constexpr CallCounter<SSOObtainChallengeTokenStatus> ssoObtainChallengeToken{
    {"ios_core_login_sso_obtainChallengeToken_total"}};

using PageLoadEvent = foundation::Either<ObservabilityEvent, ObservabilityEvent>;

/// Left for the load of our own sign-in page, right for the identity provider's. A status that is neither a
/// success nor a failure, such as a redirect, is not counted.
inline std::optional<PageLoadEvent> ssoWebPageLoadCountTotal(int responseStatusCode, bool isTavoroPage) {
  // Goes by way of the text: 200 becomes "http2xx", which is then matched to the case of that
  // name.
  const auto status = fromRawValue<HTTPResponseCodeStatus>(httpClass(responseStatusCode));
  // A code outside 100 to 599 becomes "unknown", which is a real case and so needs its own test.
  if (!status || status == HTTPResponseCodeStatus::unknown) return std::nullopt;
  return isTavoroPage ? PageLoadEvent::left(ssoTavoroPageLoadCountTotal(*status))
                      : PageLoadEvent::right(ssoIDPPageLoadCountTotal(*status));
}

}  // namespace tavoro::telemetry
