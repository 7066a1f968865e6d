/*
 * Gives each start-up error its code and its description.
 */
#include "ferrolite/control/ferrolite_error.h"

#include <array>
#include <utility>

namespace tavoro::ferrolite {

Error toError(FerroliteError error) {
  // In the order of the enum: xpcConnectionError is 3 and takes the fourth text. For a case
  // without a text, at() throws.
  constexpr std::array descriptions{
      "No valid split-tunnelling configuration was found",
      "Split tunnelling is disabled",
      "The VPN's interface was not found",
      "The tunnel extension could not be reached",
      "An unexpected error occurred",
  };
  const int code = std::to_underlying(error);
  return {"FerroliteExtension.FerroliteError", code, descriptions.at(code)};
}

}  // namespace tavoro::ferrolite
