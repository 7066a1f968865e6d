#pragma once

#include <filesystem>
#include <functional>

namespace tavoro::platform {

/// Calls `changed` after `file` is replaced, written or removed, by any process; also when changes may have
/// been missed. The calls come on a background thread, one at a time, and several changes may make one. A
/// watch lasts as long as the process. The folder must exist. Throws when it can't be watched.
void watchFile(const std::filesystem::path& file, std::function<void()> changed);

}  // namespace tavoro::platform
