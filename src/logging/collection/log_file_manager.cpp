#include "logging/collection/log_file_manager.h"

#include <algorithm>

#include "logging/file_manager.h"
#include "platform/dependencies/dependencies.h"
#include "platform/files/files.h"
#include "platform/host/process_info.h"

namespace tavoro::logging {

namespace fs = std::filesystem;

fs::path LogFileManagerImplementation::getFileUrl(std::string_view named) const {
  const auto arguments = platform::dependency<platform::LaunchArgumentsKey>();
  const auto option = std::ranges::find(arguments, logDirLaunchArgument);
  std::error_code ignored;
  const bool isGiven = arguments.end() - option > 1 && fs::is_directory(option[1], ignored);
  return (isGiven ? fs::path(option[1]) : userLogsFolder()) / fs::path(named).relative_path();
}

void LogFileManagerImplementation::dump(std::string_view logs, std::string_view toFile) const {
  try {
    platform::writeFileAtomically(getFileUrl(toFile), logs);
  } catch (const Error& error) {
    reportBackendError("LogFileManager", "Error dumping logs to file: " + error.localizedDescription());
  }
}

}  // namespace tavoro::logging
