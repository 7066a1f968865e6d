#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "logging/level.h"
#include "logging/metadata.h"
#include "platform/runtime/time.h"

namespace tavoro::logging {

/// Turns an entry into a line, without a line end. One formatter serves any number of threads.
class QXLogFormatter {
 public:
  struct Entry {
    Level level;
    std::string_view message;
    std::source_location location;
    TextMetadata metadata;
    platform::Date date;
  };

  struct ExtractedMetadata {
    std::string category;
    /// With a colon before it, unless there is none.
    std::string event;
    TextMetadata rest;
  };

  virtual ~QXLogFormatter() = default;

  virtual std::string formatMessage(const Entry& entry) const = 0;

  static ExtractedMetadata extract(TextMetadata metadata);
};

/// `2024-05-01T12:34:56.789Z | INFO  | CONN:START | message | {"other":"metadata"}`
class FileLogFormatter : public QXLogFormatter {
 public:
  std::string formatMessage(const Entry& entry) const override;

 protected:
  virtual void appendDate(std::string& line, platform::Date date) const;
};

/// The file's line in local time, behind the level's symbol.
class ConsoleLogFormatter final : public FileLogFormatter {
 public:
  std::string formatMessage(const Entry& entry) const override;

 private:
  void appendDate(std::string& line, platform::Date date) const override;
};

/// The file's line without the date and the level, which the system log records itself.
class OSLogFormatter final : public QXLogFormatter {
 public:
  std::string formatMessage(const Entry& entry) const override;
};

}  // namespace tavoro::logging
