#pragma once

#include <memory>

#include "logging/parent_log_handler.h"
#include "platform/dependencies/dependencies.h"
#include "platform/system_log/system_log.h"

namespace tavoro::logging {

platform::SystemLogType osLogType(Level level);

/// Writes to the system log, under the entry's own category.
class OSLogHandler final : public ParentLogHandler {
 public:
  using ParentLogHandler::ParentLogHandler;

  void log(const LogEntry& entry) override;
  void flush() override;

 private:
  const std::shared_ptr<platform::SystemLog> systemLog_ = platform::dependency<platform::SystemLogKey>();
};

}  // namespace tavoro::logging
