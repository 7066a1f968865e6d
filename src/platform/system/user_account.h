#pragma once

#include <string>

namespace tavoro::platform {

struct UserAccount {
  std::string name;
  std::string homeFolder;
};

/// The account that the process runs as; empty when the system does not list it.
UserAccount currentUserAccount();

}  // namespace tavoro::platform
