/*
 * Defines the counters of the account flows together with the label enumerations that only they
 * need. Calling a counter with its enumerators returns an event with value 1, which the caller
 * then hands to ObservabilityEnv::report. Name, version and labels together identify a metric when
 * events are added up.
 */
#pragma once

#include "telemetry/counter.h"
#include "telemetry/shared_labels.h"

// Counters of account recovery, sign-up, password changes, verification and login.
namespace tavoro::telemetry {

// The case names are themselves the label texts, so renaming a case changes what is sent, while
// reordering the cases does not.
TAVORO_LABEL_ENUM(AccountRecoveryScreenViewScreenID, gracePeriodInfo, cancelResetPassword, passwordChangeInfo,
                  recoveryCancelledInfo, recoveryExpiredInfo)
TAVORO_LABEL_ENUM(ExternalAccountAvailableStatus, successful, failed, apiMightBeBlocked, notAvailable)
TAVORO_LABEL_ENUM(TavoroAccountAvailableSignupStatus, successful, failed, apiMightBeBlocked, notAvailable)
TAVORO_LABEL_ENUM(HumanVerificationOutcomeStatus, successful, failed, canceled, addressAlreadyTaken,
                  invalidVerificationCode)

inline constexpr Counter<AcccountRecoveryCancellationHTTPResponseCodeStatus> accountRecoveryCancellationTotal{
    "ios_core_accountRecovery_cancellation_total"};
// The key given here replaces the default "status".
inline constexpr Counter<AccountRecoveryScreenViewScreenID> accountRecoveryScreenView{
    "ios_core_accountRecovery_screenView_total", {"screen_id"}};
// The members are set by position, so a version can only follow label keys that are written out,
// even where they equal the default.
inline constexpr Counter<ExternalAccountAvailableStatus> externalAccountAvailableSignupTotal{
    "ios_core_external_account_available_signup_total", {"status"}, ObservabilityEventVersion::v2};
inline constexpr Counter<TavoroAccountAvailableSignupStatus> tavoroAccountAvailableSignupTotal{
    "ios_core_tavoro_account_available_signup_total", {"status"}, ObservabilityEventVersion::v2};
// Values pair with keys by position: the first argument becomes "status", the second
// "twoFactorMode".
inline constexpr Counter<PasswordChangeHTTPResponseCodeStatus, TwoFactorMode> updateLoginPassword{
    "ios_core_changePassword_updateLoginPassword_total",
    {"status", "twoFactorMode"},
    ObservabilityEventVersion::v2};
inline constexpr Counter<PasswordChangeHTTPResponseCodeStatus, TwoFactorMode> updateSecondPassword{
    "ios_core_changePassword_updateSecondPassword_total",
    {"status", "twoFactorMode"},
    ObservabilityEventVersion::v2};
inline constexpr Counter<HumanVerificationOutcomeStatus> humanVerificationOutcomeTotal{
    "ios_core_human_verification_outcome_total", {"status"}, ObservabilityEventVersion::v2};
inline constexpr Counter<SuccessOrFailureStatus> humanVerificationScreenLoadTotal{
    "ios_core_human_verification_screen_load_total"};
// Both keys are needed, since the default names only the first and would leave the second empty.
inline constexpr Counter<HTTPResponseCodeStatus, TwoFAType> loginAuthWith2FATotalEvent{
    "ios_core_login_2fa_auth_total", {"status", "twoFAType"}};

}  // namespace tavoro::telemetry
