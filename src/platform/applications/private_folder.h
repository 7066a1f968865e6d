#pragma once

#include <filesystem>
#include <vector>

#include "platform/applications/launch_command.h"

namespace tavoro::platform {

/// The folders that belong to `program` alone, without links: the one it lies in, such as /opt/NAME, or for a
/// program in a shared folder those that bear its name, such as /usr/lib/NAME for /usr/bin/NAME. Often none.
std::vector<std::filesystem::path> privateFoldersOf(const LaunchedProgram& program);

}  // namespace tavoro::platform
