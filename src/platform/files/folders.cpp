#include "platform/files/folders.h"

#include <cstdlib>
#include <sstream>

#include "platform/files/files.h"
#include "platform/system/user_account.h"

namespace tavoro::platform {
namespace {

using std::filesystem::path;

std::optional<path> absoluteOrNone(const char* text) {
  if (text == nullptr || text[0] != '/') return std::nullopt;
  return text;
}

// A system service has no HOME.
std::optional<path> homeFolder() {
  if (auto home = absoluteOrNone(std::getenv("HOME"))) return home;
  return absoluteOrNone(currentUserAccount().homeFolder.c_str());
}

std::optional<path> baseFolder(const char* variable, const char* defaultUnderHome) {
  if (auto base = absoluteOrNone(std::getenv(variable))) return base;
  if (const auto home = homeFolder()) return *home / defaultUnderHome;
  return std::nullopt;
}

std::optional<path> productFolder(const char* variable, const char* defaultUnderHome) {
  const auto base = baseFolder(variable, defaultUnderHome);
  return base ? std::optional(*base / "tavorovpn") : std::nullopt;
}

}  // namespace

std::optional<path> libraryFolder() {
  return productFolder("XDG_STATE_HOME", ".local/state");
}

std::optional<path> preferencesFolder() {
  return productFolder("XDG_CONFIG_HOME", ".config");
}

std::optional<path> groupContainer(std::string_view groupIdentifier) {
  const auto folder = productFolder("XDG_DATA_HOME", ".local/share");
  if (!folder || !isPlainFileName(groupIdentifier)) return std::nullopt;
  return *folder / groupIdentifier;
}

std::vector<path> dataFolders() {
  std::vector<path> folders;
  if (auto own = baseFolder("XDG_DATA_HOME", ".local/share")) folders.push_back(std::move(*own));
  const char* listed = std::getenv("XDG_DATA_DIRS");
  std::istringstream list(listed != nullptr && *listed != '\0' ? listed : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(list, folder, ':');)
    if (folder.starts_with('/')) folders.emplace_back(folder);
  return folders;
}

}  // namespace tavoro::platform
