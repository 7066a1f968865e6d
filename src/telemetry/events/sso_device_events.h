/*
 * Defines one counter for each device, password or key step of single sign-on. Most steps have a
 * status enumeration of their own, which joins outcomes particular to the step with the HTTP
 * classes that fromResponseError can produce. The caller picks the status, calls the counter and
 * reports the event it returns.
 */
#pragma once

#include "telemetry/http_status.h"
#include "telemetry/shared_labels.h"

// Counters of the device, password and key steps of single sign-on. `fromResponseError` gives the status of
// a call that failed.
namespace tavoro::telemetry {

// fromResponseError yields only the HTTP classes, sslError or unknown for these enumerations.
// Cases such as connectionError, notConnected, parseError, cancellation and deviceSecretNotFound
// have to be chosen by the caller.
TAVORO_LABEL_ENUM(SSOAuthActivateDeviceResponseCodeStatus, deviceSecretNotFound, encryptedSecretNotFound,
                  http1xx, http2xx, http3xx, http4xx, http5xx, connectionError, notConnected, parseError,
                  sslError, cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthAssociateDeviceCodeStatus, notActive, notFound, invalidToken, rejected,
                  sessionAlreadyAssociated, success, http1xx, http2xx, http3xx, http4xx, http5xx,
                  connectionError, notConnected, parseError, sslError, cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthChangePasswordHTTPResponseCodeStatus, deviceSecretNotFound, success, http1xx,
                  http2xx, http3xx, http4xx, http5xx, connectionError, notConnected, parseError, sslError,
                  cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthCreateDeviceHTTPResponseCodeStatus, deviceTokenNotFound, authDeviceNotFound, success,
                  http1xx, http2xx, http3xx, http4xx, http5xx, connectionError, notConnected, parseError,
                  sslError, cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthInputPasswordCodeStatus, unlockSuccess, noKeySalt, noPrimaryKey, invalidPassphrase,
                  success, http1xx, http2xx, http3xx, http4xx, http5xx, connectionError, notConnected,
                  parseError, sslError, cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthSetupKeysHTTPResponseCodeStatus, success, deviceSecretNotFound, http1xx, http2xx,
                  http3xx, http4xx, http5xx, connectionError, notConnected, parseError, sslError,
                  cancellation, unknown)
TAVORO_LABEL_ENUM(SSOAuthVerifyUnprivatizationCodeStatus, success, failure, failurePublicAddressKeysError,
                  failureUnprivatizeStateError, failureVerificationError)

inline constexpr Counter<SSOAuthActivateDeviceResponseCodeStatus> ssoAuthActivateDevice{
    "ios_core_auth_sso_activateDevice_total"};
// With no forkNotReady case in this status, a 422 is counted as http4xx.
inline constexpr Counter<SSOAuthAssociateDeviceCodeStatus> ssoAuthAssociateDevice{
    "ios_core_auth_sso_associateDevice_total"};
// A 495 is counted as sslError, although its number lies in the http4xx class.
inline constexpr Counter<SSOAuthChangePasswordHTTPResponseCodeStatus> ssoAuthChangePassword{
    "ios_core_auth_sso_changePassword_total"};
inline constexpr Counter<SSOAuthCreateDeviceHTTPResponseCodeStatus> ssoAuthCreateDevice{
    "ios_core_auth_sso_createDevice_total"};
// Shares its status type with the reject and admin help counters below, so only the metric name
// tells their events apart.
inline constexpr Counter<SSOAuthHTTPResponseCodeStatus> ssoAuthGetUnprivatization{
    "ios_core_auth_sso_getUnprivatization_total"};
// unlockSuccess and success are separate label values and are added up separately.
inline constexpr Counter<SSOAuthInputPasswordCodeStatus> ssoAuthInputPassword{
    "ios_core_auth_sso_inputPassword_total"};
inline constexpr Counter<SuccessOrFailureStatus> ssoAuthLoadOrganization{"ios_core_auth_sso_loadOrg_total"};
inline constexpr Counter<SSOAuthHTTPResponseCodeStatus> ssoAuthRejectDevice{
    "ios_core_auth_sso_rejectDevice_total"};
inline constexpr Counter<SSOAuthHTTPResponseCodeStatus> ssoAuthRequestAdminHelp{
    "ios_core_auth_sso_requestAdminHelp_total"};
inline constexpr Counter<SSOAuthSetupKeysHTTPResponseCodeStatus> ssoAuthSetupKeys{
    "ios_core_auth_sso_setupKeys_total"};
// This status has no HTTP classes, so fromResponseError does not accept it and the caller must
// name the failure.
inline constexpr Counter<SSOAuthVerifyUnprivatizationCodeStatus> ssoAuthVerifyUnprivatization{
    "ios_core_auth_sso_verifyUnprivatization_total"};

}  // namespace tavoro::telemetry
