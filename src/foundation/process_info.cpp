/*
 * Looks through launch arguments and bundle resources to tell how the application was started and
 * distributed.
 */
#include "foundation/process_info.h"

#include "platform/bundle/bundle.h"
#include "platform/host/process_info.h"

namespace tavoro::foundation {

std::optional<std::string> firstArgumentValue(std::string_view key) {
  const std::string prefix = std::string(key).append("=");
  for (const std::string& argument : platform::dependency<platform::LaunchArgumentsKey>()) {
    // An exact "key=" ends the search, so a later "key=x" is not used.
    if (argument == prefix) break;
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return std::nullopt;
}

bool isTestflight() {
  return platform::Bundle::main().pathForResource("sandboxReceipt", "").has_value();
}

}  // namespace tavoro::foundation
