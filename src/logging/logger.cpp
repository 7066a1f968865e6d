/*
 * Takes a log call through the level checks to the installed handler, and does the costly work,
 * formatting and callbacks, only once they pass.
 */
#include "logging/logger.h"

#include <fmt/format.h>

#include "logging/log_handler.h"

namespace tavoro::logging {

void Logger::write(Level level, const Details& details, fmt::string_view format, fmt::format_args args,
                   std::source_location location) const {
  LogHandler* handler = installedLogHandler();
  if (handler == nullptr || level < logLevel_ || level < handler->logLevel) return;

  fmt::memory_buffer message;
  fmt::vformat_to(fmt::appender(message), format, args);

  Metadata metadata = details.metadata ? details.metadata() : Metadata();
  // Set after the callback's metadata, so that these replace what it put under the same keys.
  if (details.category) metadata[std::string(rawValue(MetaKey::category))] = rawValue(*details.category);
  if (details.event) metadata[std::string(rawValue(MetaKey::event))] = rawValue(*details.event);

  const std::string source = details.source ? details.source() : std::string();
  // The entry only views the locals above, so a handler must copy what it keeps after `log`
  // returns.
  handler->log({.level = level,
                .message = {message.data(), message.size()},
                .metadata = metadata,
                .source = details.source ? source : label_,
                .location = location});
}

}  // namespace tavoro::logging
