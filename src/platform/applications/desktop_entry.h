#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The installed applications. Everything here reads the disk anew, and blocks.
namespace tavoro::platform {

inline constexpr std::string_view genericApplicationIcon = "application-x-executable";

struct InstalledApplication {
  /// The resolved path of its executable, which is what its flows carry. Where a script starts a program of
  /// another name it is the script's, and only `nestedExecutables` ever run.
  std::string identifier;
  /// In the user's language.
  std::string displayName;
  /// A name in the icon theme, or the path of an image.
  std::string icon;
  std::vector<std::filesystem::path> privateFolders;

  /// The other executables in its private folders.
  std::vector<std::filesystem::path> nestedExecutables() const;
};

/// The folders of desktop entries, the user's own first. An entry hides those of the same file name in later
/// folders.
std::vector<std::filesystem::path> applicationFolders();

/// The desktop entries directly in `folder`, by name: "app" comes before its variant "app-private". Throws
/// `Error` when it can't be listed.
std::vector<std::filesystem::path> desktopEntriesIn(const std::filesystem::path& folder);

/// Nothing for an entry that menus do not show, whose program is missing, or whose traffic could not be told
/// from that of other applications because they run the same executable.
std::optional<InstalledApplication> readDesktopEntry(const std::filesystem::path& file);

}  // namespace tavoro::platform
