#pragma once

#include <memory>
#include <string>

#include "logging/formatters.h"
#include "logging/log_handler.h"

namespace tavoro::logging {

/// The base of the handlers that write formatted lines.
class ParentLogHandler : public LogHandler {
 public:
  explicit ParentLogHandler(std::shared_ptr<const QXLogFormatter> lineFormatter, Level level = Level::trace,
                            Metadata ownMetadata = {});

  std::shared_ptr<const QXLogFormatter> formatter;

 protected:
  /// The entry's line, dated now.
  std::string format(const LogEntry& entry) const;
};

}  // namespace tavoro::logging
