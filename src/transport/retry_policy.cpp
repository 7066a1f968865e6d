#include "transport/retry_policy.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using namespace std::chrono_literals;
using platform::Duration;

constexpr std::array busyStatuses{408, 429, 502, 503, 504};
constexpr auto longestRetryAfter = 30s;

std::optional<Duration> backOff(RetryMode mode, int retriesSoFar) {
  const int limit = mode == RetryMode::background ? 3 : 1;
  const Duration first = mode == RetryMode::background ? 500ms : 100ms;
  if (retriesSoFar >= limit) return std::nullopt;
  return first * (1 << retriesSoFar);
}

std::chrono::seconds retryAfter(const HTTPURLResponse& response) {
  const std::string text = headerValue(response.headers, "Retry-After").value_or("");
  unsigned seconds = 0;
  std::from_chars(text.data(), text.data() + text.size(), seconds);
  return std::chrono::seconds(seconds);
}

}  // namespace

std::optional<Duration> TavoroRetryPolicy::delayAfter(const Error& error, int retriesSoFar) const {
  using enum URLError;
  const auto is = [&](auto... kinds) { return ((error == Error(kinds)) || ...); };
  const bool mayPass =
      is(cannotConnectToHost, networkConnectionLost) ||
      (mode == RetryMode::background && is(timedOut, cannotFindHost, notConnectedToInternet));
  if (!mayPass || !isSafeToRepeat(error)) return std::nullopt;
  return backOff(mode, retriesSoFar);
}

std::optional<Duration> TavoroRetryPolicy::delayAfter(const HTTPURLResponse& response, HTTPMethod method,
                                                      int retriesSoFar) const {
  if (mode != RetryMode::background || method == HTTPMethod::post) return std::nullopt;
  if (std::ranges::find(busyStatuses, response.statusCode) == busyStatuses.end()) return std::nullopt;
  const std::optional<Duration> delay = backOff(mode, retriesSoFar);
  const std::chrono::seconds asked = retryAfter(response);
  if (!delay || asked > longestRetryAfter) return std::nullopt;
  return std::max<Duration>(*delay, asked);
}

}  // namespace tavoro::transport
