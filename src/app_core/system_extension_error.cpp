/*
 * Translates the system's numeric error codes into the client's four-letter codes, and from there
 * into a general error.
 */
#include "app_core/system_extension_error.h"

#include <iterator>

namespace tavoro::app_core {

domain::TavoroVPNError asTavoroVPNError(OSSystemExtensionError::Code code) {
  // Indexed by the code's number: `extensionNotFound` is 4 and gives "SXNF". Entry 0 serves
  // numbers outside the table; a negative one becomes huge when converted and lands there too.
  static constexpr char lettersByCode[][5] = {"SXDF", "SXUK", "SXME", "SXBL", "SXNF", "SXMI", "SXDI",
                                              "SXEC", "SXCS", "SXVF", "SXSP", "SXRC", "SXRS", "SXAR"};
  const auto number = static_cast<std::size_t>(code);
  return {.errorDomain = "TavoroVPNSystemExtensionErrorDomain",
          .charCode = domain::fourCharCode(lettersByCode[number < std::size(lettersByCode) ? number : 0])};
}

Error toError(OSSystemExtensionError error) {
  return toError(asTavoroVPNError(error.code));
}

}  // namespace tavoro::app_core
