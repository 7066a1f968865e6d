/*
 * Turns a DecodingError into the general Error, calling the data incomplete for a missing key or
 * an unexpected null and wrongly formatted otherwise.
 */
#include "platform/coding/decoding_error.h"

#include <fmt/format.h>

namespace tavoro::platform {

Error toError(const DecodingError& error) {
  using enum DecodingError::Kind;
  const bool missing = error.kind == keyNotFound || error.kind == valueNotFound;
  // The path "servers", "0", "id" becomes at "servers.0.id"; an empty path, for the top value,
  // adds nothing.
  const std::string place =
      error.codingPath.empty() ? "" : fmt::format(" at \"{}\"", fmt::join(error.codingPath, "."));
  return {"DecodingError", static_cast<int>(error.kind),
          fmt::format("The data is {}{}: {}", missing ? "incomplete" : "not in the correct format", place,
                      error.debugDescription)};
}

}  // namespace tavoro::platform
