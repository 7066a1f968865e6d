/*
 * Holds the process's installed handler, and the metadata and fan-out logic that handlers share.
 * `bootstrap` publishes a raw pointer, which loggers and `flushLog` load without a lock, while its
 * history owns each handler and is never trimmed, so a loaded pointer stays valid.
 */
#include "logging/log_handler.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/dependencies/immortal.h"

namespace tavoro::logging {
namespace {

std::atomic<LogHandler*> installed = nullptr;

}  // namespace

std::optional<MetadataValue> LogHandler::metadataValue(std::string_view key) const {
  const auto found = metadata.find(key);
  if (found == metadata.end()) return std::nullopt;
  return found->second;
}

void LogHandler::setMetadataValue(const std::string& key, std::optional<MetadataValue> value) {
  if (value) {
    metadata.insert_or_assign(key, std::move(*value));
  } else {
    metadata.erase(key);
  }
}

TextMetadata LogHandler::convert(const Metadata& entryMetadata) const {
  TextMetadata texts;
  for (const auto& [key, value] : entryMetadata) texts.emplace(key, value.description());
  // The entry's values went in first and `try_emplace` leaves them alone, so the handler's
  // metadata only fills gaps.
  for (const auto& [key, value] : metadata) texts.try_emplace(key, value.description());
  return texts;
}

MultiplexLogHandler::MultiplexLogHandler(std::vector<std::shared_ptr<LogHandler>> handlers)
    : handlers_(std::move(handlers)) {
  // Ends up as the lowest level among the handlers, so that the logger's early check passes
  // whatever one of them wants: info and error give info. It is worked out once, so a handler's
  // later change of level doesn't move it.
  logLevel = Level::critical;
  for (const auto& handler : handlers_) logLevel = std::min(logLevel, handler->logLevel);
}

void MultiplexLogHandler::log(const LogEntry& entry) {
  for (const auto& handler : handlers_) {
    if (entry.level >= handler->logLevel) handler->log(entry);
  }
}

void MultiplexLogHandler::flush() {
  for (const auto& handler : handlers_) handler->flush();
}

std::shared_ptr<LogHandler> bootstrap(std::shared_ptr<LogHandler> handler) {
  static std::mutex mutex;
  static platform::Immortal<std::vector<std::shared_ptr<LogHandler>>> history;
  const std::lock_guard lock(mutex);
  auto previous = history->empty() ? nullptr : history->back();
  // Read before the move below empties `handler`.
  installed = handler.get();
  history->push_back(std::move(handler));
  return previous;
}

LogHandler* installedLogHandler() {
  return installed;
}

void flushLog() {
  if (LogHandler* handler = installed) handler->flush();
}

}  // namespace tavoro::logging
