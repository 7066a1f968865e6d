#include "ferrolite/control/ipc_ferrolite_service.h"

#include "ferrolite/control/log_setup.h"
#include "logging/file_log_handler.h"
#include "platform/files/files.h"
#include "platform/system/utf8.h"

namespace tavoro::ferrolite {
namespace {

Task<std::string> readLogFile() {
  co_return valueOrThrow(platform::readFile(getFerroliteLogFileURL(false)));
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
