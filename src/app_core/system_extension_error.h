#pragma once

#include "domain/tavoro_vpn_error.h"

namespace tavoro::app_core {

/// Why a system extension could not be installed or activated.
struct OSSystemExtensionError {
  /// May also hold a number that has no name here.
  enum class Code {
    unknown = 1,
    missingEntitlement,
    unsupportedParentBundleLocation,
    extensionNotFound,
    extensionMissingIdentifier,
    duplicateExtensionIdentifer,
    unknownExtensionCategory,
    codeSignatureInvalid,
    validationFailed,
    forbiddenBySystemPolicy,
    requestCanceled,
    requestSuperseded,
    authorizationRequired
  };

  Code code;

  bool operator==(const OSSystemExtensionError&) const = default;
};

/// The code in the form of the client's other errors: a domain and four letters.
domain::TavoroVPNError asTavoroVPNError(OSSystemExtensionError::Code code);

Error toError(OSSystemExtensionError error);

}  // namespace tavoro::app_core
