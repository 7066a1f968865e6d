#pragma once

#include <memory>
#include <string_view>

namespace tavoro::platform {

enum class SystemLogType { default_, debug, info, error, fault };

struct SystemLogMessage {
  std::string_view subsystem;
  std::string_view category;
  SystemLogType type = SystemLogType::default_;
  std::string_view text;
};

/// The machine's log: the journal, or standard error where there is none. Safe from any thread.
class SystemLog {
 public:
  virtual ~SystemLog() = default;

  /// Debug messages are kept only when the environment variable TAVORO_LOG_DEBUG is set.
  virtual bool isEnabled(SystemLogType type) const = 0;

  /// Never blocks: when the log falls far behind, messages are dropped, the least important first.
  virtual void write(const SystemLogMessage& message) = 0;

  /// Waits, for a bounded time, until the messages so far are written.
  virtual void flush() = 0;

  /// Standard error is also where a program tells its user why it could not start, and that line must stand
  /// alone. So a program holds this log back from there until it has started, and never releases it if it
  /// fails to. It has no effect on the journal, nor when debug messages were asked for.
  virtual void holdStandardError(bool isHeld) = 0;
};

struct SystemLogKey {
  using Value = std::shared_ptr<SystemLog>;
  static Value liveValue();
};

/// Writes to the log of `SystemLogKey`.
void writeSystemLog(const SystemLogMessage& message);

}  // namespace tavoro::platform
