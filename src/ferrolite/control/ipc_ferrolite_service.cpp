#include "ferrolite/control/ipc_ferrolite_service.h"

#include "ferrolite/control/log_setup.h"
#include "logging/file_log_handler.h"
#include "platform/files/files.h"
#include "platform/system/utf8.h"

namespace tavoro::ferrolite {
namespace {

// The request's own line can rotate the file, and then all of the log is in the newest archive.
std::string readLogs() {
  std::optional<std::string> text;
  try {
    text = valueOrThrow(platform::readFile(getFerroliteLogFileURL(false)));
  } catch (const Error& error) {
    if (!error.is(FerroliteLogError::fileNotFound)) throw;
  }
  logging::FileManager fileManager;
  const std::vector<std::filesystem::path> archives = logging::logArchives(ferroliteLogFile(), fileManager);
  if (!archives.empty()) text = valueOrThrow(platform::readFile(archives.back())) + text.value_or("");
  if (!text) throw Error(FerroliteLogError::fileNotFound);
  return *text;
}

Task<std::string> readLogFile() {
  co_return readLogs();
}

}  // namespace

Task<std::optional<platform::Data>> IPCFerroliteService::getLogs() {
  log_("Got getLogs XPC request for split tunneling");
  logging::flushLog();
  const Result<std::string> text =
      co_await platform::resultOf(platform::runOn(logging::FileLogHandler::queue(), readLogFile()));
  // Programs' paths are logged, and they need not be UTF-8.
  if (text) co_return platform::toData(platform::replacingInvalidUTF8(*text));
  log_("Error reading split tunneling logs: " + text.error().localizedDescription());
  co_return std::nullopt;
}

}  // namespace tavoro::ferrolite
