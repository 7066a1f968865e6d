/*
 * Installs a log handler that writes to a copy of the recorder, and puts the former handler back
 * at destruction. The queries read the recorded values anew at each call, so they also see what
 * other threads have logged since.
 */
#include "support/captured_log.h"

#include <algorithm>

namespace tavoro::test {
namespace {

class RecordingHandler final : public logging::LogHandler {
 public:
  RecordingHandler(Recorder<LogRecord> record, logging::Level level) : record_(std::move(record)) {
    logLevel = level;
  }

  void log(const logging::LogEntry& entry) override {
    record_({entry.level, std::string(entry.message), convert(entry.metadata), std::string(entry.source),
             entry.location});
  }

 private:
  const Recorder<LogRecord> record_;
};

// The predicate keeps only a view, so it must not outlive the text.
auto holding(std::string_view text) {
  return [text](const LogRecord& record) { return record.message.contains(text); };
}

}  // namespace

CapturedLog::CapturedLog(logging::Level level)
    : outer_(logging::bootstrap(std::make_shared<RecordingHandler>(*this, level))) {}

CapturedLog::~CapturedLog() {
  logging::bootstrap(outer_);
}

std::vector<std::string> CapturedLog::messages() const {
  std::vector<std::string> texts;
  for (LogRecord& record : values()) texts.push_back(std::move(record.message));
  return texts;
}

std::size_t CapturedLog::count(std::string_view text) const {
  return std::ranges::count_if(values(), holding(text));
}

LogRecord CapturedLog::waitForMessage(std::string_view text) const {
  waitUntil([&] { return count(text) > 0; });
  // Needs a name: searching the temporary from `values()` would leave an iterator into a destroyed
  // vector.
  const std::vector<LogRecord> records = values();
  return *std::ranges::find_if(records, holding(text));
}

}  // namespace tavoro::test
