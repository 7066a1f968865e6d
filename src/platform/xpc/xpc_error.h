/*
 * Names the ways an exchange or a listener fails; the enumerators' order selects their
 * descriptions.
 */
#pragma once

#include "platform/error/error.h"

namespace tavoro::platform {

enum class XPCError {
  connectionInterrupted,
  connectionInvalid,
  malformedMessage,
  messageTooLong,
  unsupportedMethod,
  serviceInUse,
};

Error toError(XPCError error);

}  // namespace tavoro::platform
