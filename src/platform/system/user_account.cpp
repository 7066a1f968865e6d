#include "platform/system/user_account.h"

#include <array>

#include <pwd.h>
#include <unistd.h>

namespace tavoro::platform {

UserAccount currentUserAccount() {
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 16384> texts{};
  ::getpwuid_r(::geteuid(), &entry, texts.data(), texts.size(), &found);
  if (found == nullptr) return {};
  return {found->pw_name, found->pw_dir};
}

}  // namespace tavoro::platform
