/*
 * Decides which folders hold files of one program alone, by comparing words of folder names with
 * words of the program's names. The folder around the program is tried first; only when that fails
 * are the package folders of each prefix above it searched. Names that many programs share, such
 * as "lib" or "bin", are refused throughout. An empty result means that no folder could be tied to
 * the program.
 */
#include "platform/applications/private_folder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/glib/handles.h"

namespace tavoro::platform {
namespace {

namespace fs = std::filesystem;

/// Where, under a prefix such as /usr or /, packages have a folder each.
constexpr std::string_view packageContainers[] = {"lib", "lib64", "libexec", "opt", "share"};
// The empty name is that of the root folder, whose path has no file name.
constexpr std::string_view otherSharedNames[] = {"",      ".local", "bin",  "games", "home",
                                                 "local", "root",   "sbin", "tmp",   "usr"};

bool isShared(const fs::path& folder) {
  const auto isItsName = [name = folder.filename().string()](std::string_view other) {
    return name == other;
  };
  // The last test covers home folders such as /home/NAME, whose own names can't be listed.
  return std::ranges::any_of(packageContainers, isItsName) ||
         std::ranges::any_of(otherSharedNames, isItsName) || folder.parent_path().filename() == "home";
}

std::vector<std::string> lowerCaseWords(const std::string& name) {
  // Starts with one word so that `back()` is valid at the first character. "Viewer-2.1" gives
  // "viewer", "2" and "1"; separators at the start or side by side leave empty words, which are
  // erased at the end.
  std::vector<std::string> words(1);
  for (const char character : name) {
    if (std::string_view(" -._").contains(character)) {
      words.emplace_back();
    } else {
      words.back() += g_ascii_tolower(character);
    }
  }
  std::erase(words, "");
  return words;
}

// Compares whole path components, so /usr/lib/viewer is among packages and /data/library/viewer is
// not.
bool isAmongPackages(const fs::path& folder) {
  return std::ranges::find_first_of(folder, packageContainers) != folder.end();
}

/// "Viewer-2.1" is named for "viewer-bin", and among packages for "acme-viewer" too. Elsewhere a later word
/// is a coincidence: "Desktop" does not belong to the "chat-desktop" that lies there.
bool isNamedFor(const fs::path& folder, const LaunchedProgram& program) {
  const std::vector<std::string> folderWords = lowerCaseWords(folder.filename());
  if (isShared(folder) || folderWords.empty()) return false;
  const auto matches = [&](const std::string& name) {
    const std::vector<std::string> words = lowerCaseWords(name);
    // Only the folder's first word is looked for, so version numbers behind it do not matter.
    const auto match = std::ranges::find(words, folderWords.front());
    return match != words.end() && (match == words.begin() || isAmongPackages(folder));
  };
  return matches(program.name) || matches(program.file.filename());
}

std::optional<fs::path> enclosingFolder(const LaunchedProgram& program) {
  fs::path holder = program.file.parent_path();
  if (isNamedFor(holder, program)) return holder;
  // Covers a layout such as /data/viewer/bin/viewer, where "bin" is shared but the folder above it
  // bears the name.
  if (isNamedFor(holder.parent_path(), program)) return holder.parent_path();

  // Under /opt every package has a tree of its own, whatever it is called.
  fs::path package = holder.filename() == "bin" ? holder.parent_path() : holder;
  // /opt/acme/bin/viewer gives /opt/acme. For a program directly in /opt the candidate is /opt
  // itself, which is shared and so refused.
  if (std::ranges::count(package, "opt") > 0 && !isShared(package)) return package;
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> privateFoldersOf(const LaunchedProgram& program) {
  if (const std::optional<fs::path> folder = enclosingFolder(program)) return {*folder};

  std::vector<fs::path> folders;
  // For /usr/bin/viewer this searches below /usr and then below the root, where it stops. Nearer
  // prefixes come first in the result, and that is the order in which `identifyingFile` looks for
  // a namesake.
  for (fs::path prefix = program.file.parent_path(); prefix.has_relative_path();) {
    prefix = prefix.parent_path();
    for (const std::string_view container : packageContainers) {
      std::error_code error;
      const fs::path folder = fs::canonical(prefix / container / program.file.filename(), error);
      // The name is checked after links are resolved, so a link "viewer" to a folder named for
      // something else is refused. The count drops repeats, as when /lib is a link to /usr/lib.
      if (fs::is_directory(folder, error) && isNamedFor(folder, program) &&
          std::ranges::count(folders, folder) == 0)
        folders.push_back(folder);
    }
  }
  return folders;
}

}  // namespace tavoro::platform
