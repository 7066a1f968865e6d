#pragma once

#include <optional>
#include <string>

#include "platform/system/uuid.h"

// Each call asks the system anew.
namespace tavoro::logging {

/// Anonymous and stable: made from the digest of the machine's hardware address, when it has one.
std::optional<platform::UUID> deviceIdentifier();

/// Empty when there is no identifier.
std::string deviceIdentifierString();

std::string modelName();

/// The device and the application in one line.
std::string debugInfoString();

}  // namespace tavoro::logging
