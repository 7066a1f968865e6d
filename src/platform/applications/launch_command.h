#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavoro::platform {

/// The program that a command line starts.
struct LaunchedProgram {
  /// Its file name as the command spells it.
  std::string name;
  /// Its absolute path, without links.
  std::filesystem::path file;
};

/// Reads the `Exec` line of a desktop entry, looking through `env`. Nothing when the program is missing, or
/// is a launcher or an interpreter that other applications run under too.
std::optional<LaunchedProgram> programLaunchedBy(const std::string& commandLine,
                                                 const std::filesystem::path& workingFolder);

}  // namespace tavoro::platform
