#pragma once

#include <optional>
#include <string_view>

#include "telemetry/counter.h"
#include "transport/response_error.h"

// Status labels that are derived from how a call failed.
namespace tavoro::telemetry {

/// "http1xx" to "http5xx", or "unknown".
std::string_view httpClass(std::optional<int> httpCode);

template <class Status>
concept HasHTTPFailureClasses = requires {
  Status::http4xx;
  Status::http5xx;
  Status::unknown;
};

/// "http4xx" or "http5xx", or else "unknown": a call that failed with any other status is no success.
template <HasHTTPFailureClasses Status>
Status failureClass(std::optional<int> httpCode) {
  const std::string_view text = httpClass(httpCode);
  return text == "http4xx" ? Status::http4xx : text == "http5xx" ? Status::http5xx : Status::unknown;
}

/// The class of the error's HTTP status, where 495 is "sslError" and, for a status that has the case, 422 is
/// "forkNotReady". An error that is not a `ResponseError` is "unknown".
template <HasHTTPFailureClasses Status>
Status fromResponseError(const Error& error) {
  const std::optional<int> code = transport::httpCode(error);
  if (code == 495) return Status::sslError;
  if constexpr (requires { Status::forkNotReady; }) {
    if (code == 422) return Status::forkNotReady;
  }
  return fromRawValue<Status>(httpClass(code)).value_or(Status::unknown);
}

/// A counter of a call's outcome, which also takes the error of a failed one.
template <HasHTTPFailureClasses Status>
struct CallCounter : Counter<Status> {
  using Counter<Status>::operator();

  [[nodiscard]] ObservabilityEvent operator()(const transport::ResponseError& error) const {
    return (*this)(failureClass<Status>(error.httpCode));
  }
};

}  // namespace tavoro::telemetry
