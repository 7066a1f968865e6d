/*
 * Defines the counters for screen loads, failed token refreshes and WebAuthn requests. Each takes
 * a single enumerator and returns an event that carries its text as the only label.
 */
#pragma once

#include "telemetry/counter.h"
#include "telemetry/shared_labels.h"

// Counters that belong to no particular account flow.
namespace tavoro::telemetry {

// A case added here also needs its text in rawValues below.
enum class ScreenName {
  externalAccountAvailable,
  tavoroAccountAvailable,
  passwordCreation,
  setRecoveryMethod,
  emailVerification,
  congratulation,
  createTavoroAccountWithCurrentEmail,
  planSelection,
  changePassword,
  changeSecondPassword,
  changePassword2FA,
};

// The texts are written out because they differ from the case names, which is all that
// TAVORO_LABEL_ENUM could supply. For example, changePassword2FA is sent as "change_password_2fa".
constexpr auto rawValues(ScreenName) {
  using enum ScreenName;
  return platform::rawTexts<ScreenName>({
      {externalAccountAvailable, "external_account_available"},
      {tavoroAccountAvailable, "tavoro_account_available"},
      {passwordCreation, "password_creation"},
      {setRecoveryMethod, "set_recovery_method"},
      {emailVerification, "email_verification"},
      {congratulation, "congratulation"},
      {createTavoroAccountWithCurrentEmail, "create_tavoro_account_with_current_email"},
      {planSelection, "plan_selection"},
      {changePassword, "change_password"},
      {changeSecondPassword, "change_second_password"},
      {changePassword2FA, "change_password_2fa"},
  });
}

inline constexpr Counter<ScreenName> screenLoadCountTotal{"ios_core_screen_load_count_total",
                                                          {"screen_name"}};
// The label key is "authState" here, not the default "status".
inline constexpr Counter<AuthenticationState> tokenRefreshFailureTotal{
    "ios_core_sessions_token_refresh_failure_total", {"authState"}};
inline constexpr Counter<WebAuthnRequestStatus> webAuthnRequestTotal{"ios_core_webauthn_request_total"};

}  // namespace tavoro::telemetry
