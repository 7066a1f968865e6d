#pragma once

#include <filesystem>
#include <string_view>

#include "platform/error/error.h"

namespace tavoro::ferrolite {

enum class FerroliteLogError { fileNotFound };

Error toError(FerroliteLogError error);

/// Sends every logger's entries to the system log and, when its folder can be made, to the extension's log
/// file. What waits is written when the process exits. Call it once, before anything logs.
void setupFerroliteLogging();

/// Where the extension's log file is, whether or not it is there. Throws for a user without a home.
std::filesystem::path ferroliteLogFile();

/// Creates the file's folder, or throws. Throws `FerroliteLogError::fileNotFound` for a missing file that it
/// is not to create.
std::filesystem::path getFerroliteLogFileURL(bool createIfMissing);

/// The control service's log function.
void ferroliteIPCLog(std::string_view text);

}  // namespace tavoro::ferrolite
