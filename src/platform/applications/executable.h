#pragma once

#include <filesystem>
#include <vector>

namespace tavoro::platform {

/// Whether a process can have `file` as its executable: a script or a shared library never is one.
bool isNativeExecutable(const std::filesystem::path& file);

/// The native executables at any depth below `folder`, sorted. Links are not followed, since what they lead
/// to is either found anyway or belongs to someone else. What can't be read is left out.
std::vector<std::filesystem::path> nativeExecutablesBelow(const std::filesystem::path& folder);

}  // namespace tavoro::platform
