#include "platform/host/process_info.h"

#include <sstream>

#include "platform/files/files.h"
#include "platform/system/user_account.h"

namespace tavoro::platform {

LaunchArgumentsKey::Value LaunchArgumentsKey::liveValue() {
  std::istringstream commandLine(readFile("/proc/self/cmdline").value_or(""));
  Value arguments;
  for (std::string argument; std::getline(commandLine, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

UserNameKey::Value UserNameKey::liveValue() {
  return currentUserAccount().name;
}

}  // namespace tavoro::platform
