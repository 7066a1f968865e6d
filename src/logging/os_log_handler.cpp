/*
 * Sends entries to the system log, with the level turned into a system type and the category taken
 * from the entry.
 */
#include "logging/os_log_handler.h"

#include <array>
#include <utility>

#include "logging/vocabulary.h"

namespace tavoro::logging {

using platform::SystemLogType;

SystemLogType osLogType(Level level) {
  using enum SystemLogType;
  // In the order of `Level`: notice shares info's type, and warning shares error's.
  constexpr std::array types{default_, debug, info, info, error, error, fault};
  return types[std::to_underlying(level)];
}

void OSLogHandler::log(const LogEntry& entry) {
  const SystemLogType type = osLogType(entry.level);
  // Asked before `format`, so a disabled type costs no line.
  if (!systemLog_->isEnabled(type)) return;
  std::string_view category;
  if (const auto found = entry.metadata.find(rawValue(MetaKey::category)); found != entry.metadata.end())
    category = found->second.description();
  systemLog_->write({.subsystem = "TAVORO-APP", .category = category, .type = type, .text = format(entry)});
}

void OSLogHandler::flush() {
  systemLog_->flush();
}

}  // namespace tavoro::logging
