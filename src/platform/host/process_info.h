#pragma once

#include <string>
#include <vector>

namespace tavoro::platform {

/// The process's command line, beginning with the program.
struct LaunchArgumentsKey {
  using Value = std::vector<std::string>;
  static Value liveValue();
};

/// The login name of the process's user; empty for a user without one.
struct UserNameKey {
  using Value = std::string;
  static Value liveValue();
};

}  // namespace tavoro::platform
