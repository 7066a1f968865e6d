/*
 * Finds the files that can be the executable of a process, judging them by file type, permissions,
 * name and first bytes. The folder walk applies that test to whatever is not a folder. Both look
 * at a link itself and not at its target, so links are neither reported nor entered and can't lead
 * the walk in circles.
 */
#include "platform/applications/executable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

#include <elf.h>

namespace tavoro::platform {

namespace fs = std::filesystem;

bool isNativeExecutable(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  constexpr auto anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (!fs::is_regular_file(status) || (status.permissions() & anyExecute) == fs::perms::none) return false;

  // Libraries can carry execute permission and start with the same bytes as programs, so the name
  // decides: "libview.so" and "libview.so.1" are both out.
  const std::string name = file.filename();
  if (name.ends_with(".so") || name.contains(".so.")) return false;

  std::ifstream stream(file, std::ios::binary);
  if (!stream) return true;  // an interpreter could not read it either
  // Zeros fill what a file of under four bytes leaves unread, so it does not match.
  std::array<char, SELFMAG> magic{};
  stream.read(magic.data(), magic.size());
  return std::string_view(magic.data(), magic.size()) == ELFMAG;
}

std::vector<fs::path> nativeExecutablesBelow(const fs::path& folder) {
  std::vector<fs::path> executables;
  // A recursive iterator would give up the whole walk at the first folder that fails.
  for (std::vector<fs::path> pending{folder}; !pending.empty();) {
    // A folder that can't be opened gives an end iterator and is skipped. Its path is dropped only
    // after the iterator is made from it, and before subfolders are pushed, or `pop_back` would
    // take one of those.
    std::error_code error;
    fs::directory_iterator entry(pending.back(), error);
    pending.pop_back();
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
      if (fs::is_directory(entry->symlink_status(error))) {
        pending.push_back(entry->path());
      } else if (isNativeExecutable(entry->path())) {
        executables.push_back(entry->path());
      }
    }
  }
  std::ranges::sort(executables);
  return executables;
}

}  // namespace tavoro::platform
