/*
 * Turns an `XPCError` into the general `Error`, with the enumerator's number as its code.
 */
#include "platform/xpc/xpc_error.h"

#include <array>
#include <utility>

namespace tavoro::platform {

Error toError(XPCError error) {
  // Must follow the order of the enumerators, since the code is the index; `at` throws when a text
  // is lacking.
  constexpr std::array descriptions{
      "The other side closed the connection",
      "The connection is no longer valid",
      "The message is malformed",
      "The message is too long",
      "The service does not offer that method",
      "Another instance is already running",
  };
  const int code = std::to_underlying(error);
  return {"XPCErrorDomain", code, descriptions.at(code)};
}

}  // namespace tavoro::platform
