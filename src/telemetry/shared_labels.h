/*
 * Defines the fixed sets of label values that several kinds of telemetry share, one
 * TAVORO_LABEL_ENUM use for each set, with the type's name first and its values after it. The sets
 * for HTTP results differ in detail: some have just classes such as http4xx, others add single
 * codes or causes that never produced a response, such as sslError.
 */
#pragma once

#include "telemetry/label_enum.h"

// The label values that belong to no one group of counters.
namespace tavoro::telemetry {

// Where a set lists both a code and its class, the code that picks a label has to test the single
// code first. With DynamicPlansHTTPResponseCodeStatus, 409 has http409 to itself while 404 falls
// under http4xx; testing the class first would leave http409 unused. A set without a class, such
// as HTTPResponseCodeStatus for 3xx, leaves unknown for it.
TAVORO_LABEL_ENUM(SuccessOrFailureStatus, successful, failed)
TAVORO_LABEL_ENUM(SuccessOrFailureOrCanceledStatus, successful, failed, canceled)
TAVORO_LABEL_ENUM(AuthenticationState, unauthenticated, authenticated)
TAVORO_LABEL_ENUM(HTTPResponseCodeStatus, http2xx, http4xx, http5xx, unknown)
TAVORO_LABEL_ENUM(DynamicPlansHTTPResponseCodeStatus, http2xx, http4xx, http409, http422, http5xx, unknown)
TAVORO_LABEL_ENUM(AcccountRecoveryCancellationHTTPResponseCodeStatus, cancellation, connectionError, http1xx,
                  http200, http2xx, http3xx, http400, http4xx, http5xx, notConnected, parseError, sslError,
                  unknown, wrongPassword, tooManyRequests)
TAVORO_LABEL_ENUM(PushNotificationsHTTPResponseCodeStatus, http1xx, http200, http2xx, http3xx, http400,
                  http401, http403, http408, http421, http422, http4xx, http500, http503, http5xx,
                  connectionError, sslError, unknown)
TAVORO_LABEL_ENUM(PushNotificationsPermissionsResponse, accepted, rejected)
TAVORO_LABEL_ENUM(PushNotificationsReceivedResult, handled, ignored)
TAVORO_LABEL_ENUM(ApplicationStatus, active, inactive)
TAVORO_LABEL_ENUM(TwoFactorMode, totp, webauthn, disabled)
TAVORO_LABEL_ENUM(PasswordChangeHTTPResponseCodeStatus, http200, http2xx, http4xx, http401, http5xx,
                  invalidCredentials, invalidUserName, invalidModulusID, invalidModulus, cantHashPassword,
                  cantGenerateVerifier, cantGenerateSRPClient, keyUpdateFailed, missingAuthInfo,
                  missingUserInfo, unknown)
TAVORO_LABEL_ENUM(WebAuthnRequestStatus, authorizedFIDO2, authorizedPasskey, authorizedUnsupportedType,
                  authorizedMissingChallenge, errorCanceled, errorFailed, errorInvalidResponse,
                  errorNotHandled, errorUnknown, errorNotInteractive, errorOther)
TAVORO_LABEL_ENUM(TwoFAType, totp, webauthn)
TAVORO_LABEL_ENUM(SSOAuthHTTPResponseCodeStatus, http1xx, http2xx, http3xx, http4xx, http5xx, connectionError,
                  notConnected, parseError, sslError, cancellation, unknown)
TAVORO_LABEL_ENUM(QRLoginHTTPResponseCodeStatus, http1xx, http2xx, http3xx, http4xx, http5xx, sslError,
                  unknown)

}  // namespace tavoro::telemetry
