#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log_handler.h"
#include "support/waiting.h"

namespace tavoro::test {

struct LogRecord {
  logging::Level level;
  std::string message;
  logging::TextMetadata metadata;
  std::string source;
  std::source_location location;
};

/// For its lifetime, records what every logger of the process logs at `level` and above.
class CapturedLog : public Recorder<LogRecord> {
 public:
  explicit CapturedLog(logging::Level level = logging::Level::trace);
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog();

  std::vector<std::string> messages() const;

  /// How many of the messages hold `text`.
  std::size_t count(std::string_view text) const;

  /// The first record whose message holds `text`, once there is one.
  LogRecord waitForMessage(std::string_view text) const;

 private:
  std::shared_ptr<logging::LogHandler> outer_;
};

}  // namespace tavoro::test
