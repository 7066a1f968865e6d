#include "platform/files/folders.h"

#include <cstdlib>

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

std::optional<path> productFolder(const char* variable, const char* defaultUnderHome) {
  constexpr const char* product = "tavorovpn";
  if (const auto base = absoluteOrNone(std::getenv(variable))) return *base / product;
  if (const auto home = homeFolder()) return *home / defaultUnderHome / product;
  return std::nullopt;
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

}  // namespace tavoro::platform
