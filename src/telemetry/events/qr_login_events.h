/*
 * Defines the counters for the steps of a QR code sign-in, from showing or scanning the code
 * through the fork calls to the final result. Each is a plain Counter that takes a finished
 * status, so the error of a failed call has to be converted before it is counted.
 */
#pragma once

#include "telemetry/http_status.h"
#include "telemetry/shared_labels.h"

// Counters of sign-in by QR code. `fromResponseError` gives the status of a fork call that failed.
namespace tavoro::telemetry {

// Case names are the label texts that are sent.
TAVORO_LABEL_ENUM(QRLoginDecodeQRCodeStatus, success, wrongNumberOfQRCodeComponents, versionNotSupported,
                  invalidUserCode, invalidEncryptionKey, failedToExtractPassphraseFromPayload)
TAVORO_LABEL_ENUM(QRLoginHTTPPullForkResponseCodeStatus, http1xx, http2xx, http3xx, http4xx, http5xx,
                  sslError, forkNotReady, unknown)
TAVORO_LABEL_ENUM(QRLoginResultStatus, success, failure)
TAVORO_LABEL_ENUM(QRLoginScanQRCodeScreenStateStatus, instructions, camera, verifying, success, failure,
                  cameraAccessNotAllowed)
TAVORO_LABEL_ENUM(QRLoginShowQRCodeScreenStateStatus, qrCode, loginFailedGeneric,
                  loginFailedMissingPassphrase, errorBanner)

inline constexpr Counter<QRLoginDecodeQRCodeStatus> qrLoginDecodeQRCode{
    "ios_core_qr_login_decode_qr_code_total"};
inline constexpr Counter<QRLoginHTTPResponseCodeStatus> qrLoginInitiateFork{
    "ios_core_qr_login_initiate_fork_total"};
// This status has a forkNotReady case, so fromResponseError turns 422 into it instead of http4xx;
// 495 becomes sslError and 404 stays http4xx.
inline constexpr Counter<QRLoginHTTPPullForkResponseCodeStatus> qrLoginPullFork{
    "ios_core_qr_login_pull_fork_total"};
inline constexpr Counter<QRLoginHTTPResponseCodeStatus> qrLoginPushFork{"ios_core_qr_login_push_fork_total"};
inline constexpr Counter<QRLoginResultStatus> qrLoginResult{"ios_core_qr_login_result_total"};
// Both screen counters send their state under "state_id".
inline constexpr Counter<QRLoginScanQRCodeScreenStateStatus> qrLoginScanQRCodeScreenState{
    "ios_core_qr_login_scan_qr_code_screen_total", {"state_id"}};
inline constexpr Counter<QRLoginShowQRCodeScreenStateStatus> qrLoginShowQRCodeScreenState{
    "ios_core_qr_login_show_qr_code_screen_total", {"state_id"}};

}  // namespace tavoro::telemetry
