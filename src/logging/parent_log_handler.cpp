/*
 * Merges an entry with its handler's metadata and the current date, and has the formatter make the
 * line.
 */
#include "logging/parent_log_handler.h"

#include "platform/runtime/clock.h"

namespace tavoro::logging {

ParentLogHandler::ParentLogHandler(std::shared_ptr<const QXLogFormatter> lineFormatter, Level level,
                                   Metadata ownMetadata)
    : formatter(std::move(lineFormatter)) {
  // Assigned in the body, because an initializer list can't name members of the base class. They
  // replace the defaults that `LogHandler` gave them.
  logLevel = level;
  metadata = std::move(ownMetadata);
}

std::string ParentLogHandler::format(const LogEntry& entry) const {
  return formatter->formatMessage({.level = entry.level,
                                   .message = entry.message,
                                   .location = entry.location,
                                   .metadata = convert(entry.metadata),
                                   .date = platform::currentDate()});
}

}  // namespace tavoro::logging
