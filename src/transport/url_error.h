#pragma once

#include <string_view>

#include "platform/error/error.h"

namespace tavoro::transport {

inline constexpr std::string_view urlErrorDomain = "NSURLErrorDomain";

/// Why a transfer gave no answer.
enum class URLError {
  unknown = -1,
  cancelled = -999,
  badURL = -1000,
  timedOut = -1001,
  unsupportedURL = -1002,
  cannotFindHost = -1003,
  cannotConnectToHost = -1004,
  networkConnectionLost = -1005,
  notConnectedToInternet = -1009,
  badServerResponse = -1011,
  fileDoesNotExist = -1100,
  secureConnectionFailed = -1200,
  serverCertificateUntrusted = -1202,
  cannotWriteToFile = -3003,
};

/// The code of the error that stands for what `Session::failsTLS` reports.
inline constexpr int tlsFailureCode = 3500;

/// Compare with `error == Error(URLError::timedOut)`: the session's errors carry details and are not typed.
Error toError(URLError error);

/// The error with `detail` after its description. `isSafeToRepeat` is false for a call that is not idempotent
/// and may have reached the server.
Error urlError(URLError error, std::string_view detail, bool isSafeToRepeat = true);

/// Whether the call that failed with `error` can be sent again without taking effect twice.
bool isSafeToRepeat(const Error& error);

}  // namespace tavoro::transport
