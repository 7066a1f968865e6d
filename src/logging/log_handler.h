#pragma once

#include <memory>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "logging/level.h"
#include "logging/metadata.h"

namespace tavoro::logging {

/// One accepted log call. It lasts only as long as that call.
struct LogEntry {
  Level level;
  std::string_view message;
  const Metadata& metadata;
  /// What the caller named as the source, or else its logger's label.
  std::string_view source;
  std::source_location location;
};

/// Where entries go. Set its level and metadata before logging starts: they are read without a lock.
class LogHandler {
 public:
  virtual ~LogHandler() = default;

  /// Called on the logging thread, for entries of `logLevel` and above. It neither blocks nor throws.
  virtual void log(const LogEntry& entry) = 0;

  /// Waits, for a bounded time, until what has been logged is written.
  virtual void flush() {}

  std::optional<MetadataValue> metadataValue(std::string_view key) const;

  /// No value removes the key.
  void setMetadataValue(const std::string& key, std::optional<MetadataValue> value);

  /// The handler's own metadata, overridden by an entry's, as text.
  TextMetadata convert(const Metadata& entryMetadata) const;

  Level logLevel = Level::trace;
  Metadata metadata;
};

/// Passes each entry, in order, to those of its handlers whose level it reaches.
class MultiplexLogHandler final : public LogHandler {
 public:
  explicit MultiplexLogHandler(std::vector<std::shared_ptr<LogHandler>> handlers);

  void log(const LogEntry& entry) override;
  void flush() override;

 private:
  const std::vector<std::shared_ptr<LogHandler>> handlers_;
};

/// Makes `handler` the destination of every logger, whatever its label, and returns the one before. Until
/// then entries go nowhere. A program calls this once: every handler that it is given lives as long as the
/// process, which spares each log call a lock.
std::shared_ptr<LogHandler> bootstrap(std::shared_ptr<LogHandler> handler);

/// The handler given to `bootstrap`, or null.
LogHandler* installedLogHandler();

/// Flushes that handler. It blocks, for a bounded time.
void flushLog();

}  // namespace tavoro::logging
