#pragma once

#include <optional>

#include "platform/error/error.h"
#include "transport/http.h"

namespace tavoro::transport {

/// Someone is waiting for a `userInitiated` call: it is repeated once, and only after a connection that was
/// refused or lost. A `background` call is repeated up to three times, also after a time-out or a busy
/// server.
enum class RetryMode { userInitiated, background };

/// When the session sends a call again by itself. A POST that may have arrived is never repeated.
struct TavoroRetryPolicy {
  RetryMode mode = RetryMode::userInitiated;

  /// The wait before the next attempt, or nothing when this outcome is final.
  std::optional<platform::Duration> delayAfter(const Error& error, int retriesSoFar) const;
  std::optional<platform::Duration> delayAfter(const HTTPURLResponse& response, HTTPMethod method,
                                               int retriesSoFar) const;
};

}  // namespace tavoro::transport
