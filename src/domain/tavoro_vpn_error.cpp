/*
 * Renders an error's code and domain as text and converts the record to the general `Error`. Where
 * no `errorDescription` is set, the domain and code stand in for it, both in the converted error
 * and in its user info.
 */
#include "domain/tavoro_vpn_error.h"

#include <fmt/core.h>

#include "platform/error/user_info_keys.h"

namespace tavoro::domain {

std::string TavoroVPNError::errorCodeString() const {
  // The code of "MSND" prints as 0x444e534d, its letters reversed, because the first letter is the
  // lowest byte.
  return fmt::format("{:#x}", charCode);
}

std::string TavoroVPNError::description() const {
  return fmt::format("{} {}", errorDomain, errorCodeString());
}

std::string TavoroVPNError::debugDescription() const {
  return underlyingError ? fmt::format("{} ({})", description(), underlyingError->what()) : description();
}

Error::UserInfo TavoroVPNError::errorUserInfo() const {
  // Works on a copy, so `extraUserInfo` itself stays unchanged.
  Error::UserInfo info = extraUserInfo;
  info.emplace(platform::localizedDescriptionKey, errorDescription.value_or(description()));
  // The key is added only when there is an underlying error.
  if (underlyingError) info.emplace(platform::underlyingErrorKey, *underlyingError);
  return info;
}

Error toError(const TavoroVPNError& error) {
  return {error.errorDomain, error.errorCode(), error.errorDescription.value_or(error.description()),
          error.errorUserInfo()};
}

}  // namespace tavoro::domain
