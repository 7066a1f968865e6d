#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/time.h"

namespace tavoro::platform {

enum class SystemLogScope { currentProcess, system };

struct StoredLogEntry {
  enum class Level { undefined, debug, info, notice, error, fault };

  std::string process;
  std::string subsystem;
  Date date;
  Level level = Level::undefined;
  std::string composedMessage;
};

/// Reads the messages of the journal that this user may see, oldest first: from `since`, or else from one
/// second after the latest boot. It blocks, and throws where there is no journal.
struct SystemLogStoreKey {
  using Value = std::function<std::vector<StoredLogEntry>(SystemLogScope scope, std::optional<Date> since)>;
  static Value liveValue();
};

}  // namespace tavoro::platform
