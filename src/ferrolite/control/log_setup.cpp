/*
 * Sets up the extension's logging and finds its log file. Entries go to the system log and, if
 * possible, to a file that rotates with one archive. The setup must run before the loggers are
 * used, since it installs their handlers.
 */
#include "ferrolite/control/log_setup.h"

#include <cstdlib>

#include "ferrolite/control/log.h"
#include "logging/file_log_handler.h"
#include "logging/os_log_handler.h"

namespace tavoro::ferrolite {

using platform::SystemLogType;

Error toError(FerroliteLogError /*error*/) {
  return {"FerroliteExtension.FerroliteLogError", 0, "The log file does not exist"};
}

void setupFerroliteLogging() {
  using namespace logging;
  std::vector<std::shared_ptr<LogHandler>> handlers{
      std::make_shared<OSLogHandler>(std::make_shared<OSLogFormatter>())};
  // A failure here costs only the file: the system log handler is already in the list and is
  // installed below.
  try {
    const std::filesystem::path file = getFerroliteLogFileURL(true);
    handlers.push_back(std::make_shared<FileLogHandler>(
        file, std::make_shared<FileLogFormatter>(), std::make_shared<FileManager>(),
        LogRotation{.maxFileSize = 102400, .maxArchivedFilesCount = 1}));
    // Written directly to the system log, because the handlers are not installed until bootstrap.
    platform::writeSystemLog({.type = SystemLogType::info,
                              .text = "Split tunneling logging configured with file: " + file.native()});
  } catch (const Error& error) {
    platform::writeSystemLog(
        {.type = SystemLogType::error,
         .text = "Failed to setup file logging for Split tunneling: " + error.localizedDescription()});
  }
  bootstrap(std::make_shared<MultiplexLogHandler>(std::move(handlers)));
  std::atexit(flushLog);
}

std::filesystem::path ferroliteLogFile() {
  return logging::userLogsFolder() / "Split tunneling-Extension.log";
}

std::filesystem::path getFerroliteLogFileURL(bool createIfMissing) {
  logging::FileManager fileManager;
  std::filesystem::path file = ferroliteLogFile();
  // The folder is created even when the file is not to be, so asking for a missing file can still
  // leave a new folder behind.
  fileManager.createDirectory(file.parent_path());
  if (createIfMissing) {
    fileManager.createFile(file);
  } else if (!fileManager.fileExists(file)) {
    throw Error(FerroliteLogError::fileNotFound);
  }
  return file;
}

void ferroliteIPCLog(std::string_view text) {
  log.info({.category = logging::Category::ipc}, "{}", text);
}

}  // namespace tavoro::ferrolite
