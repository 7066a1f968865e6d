#pragma once

#include <filesystem>

namespace tavoro::app_core {

/// The folder that the application shares with its widgets and extensions. Stops the process when there is
/// none.
std::filesystem::path mainGroupContainer();

}  // namespace tavoro::app_core
