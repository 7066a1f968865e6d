/*
 * Sorts HTTP codes into the classes used as label texts.
 */
#include "telemetry/http_status.h"

#include <array>

namespace tavoro::telemetry {

std::string_view httpClass(std::optional<int> httpCode) {
  constexpr std::array<std::string_view, 5> classes{"http1xx", "http2xx", "http3xx", "http4xx", "http5xx"};
  if (!httpCode || *httpCode < 100 || *httpCode > 599) return "unknown";
  // 404 / 100 - 1 is 3, the index of "http4xx".
  return classes.at(*httpCode / 100 - 1);
}

}  // namespace tavoro::telemetry
