#pragma once

#include "platform/error/error.h"

namespace tavoro::ferrolite {

/// Why the extension could not start. A case's position is its error code.
enum class FerroliteError {
  noConfigurationFound,
  featureDisabled,
  vpnInterfaceNotFound,
  xpcConnectionError,
  unexpectedError,
};

Error toError(FerroliteError error);

}  // namespace tavoro::ferrolite
