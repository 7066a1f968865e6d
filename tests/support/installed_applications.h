#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temporary_folder.h"

namespace tavoro::test {

/// A machine's applications, in a folder that stands for "/". From its construction on, the process finds
/// desktop entries in home/user/.local/share and usr/share there, and programs in usr/bin first; its
/// destruction gives the process back the search paths it had.
class InstalledApplications {
 public:
  InstalledApplications();
  ~InstalledApplications();
  InstalledApplications(const InstalledApplications&) = delete;
  InstalledApplications& operator=(const InstalledApplications&) = delete;

  /// The resolved absolute form of `name`.
  std::string path(const std::filesystem::path& name) const { return root_ / name; }

  /// Each of these makes the folders above `name` and returns its absolute path.
  std::string addProgram(const std::filesystem::path& name,
                         const std::filesystem::path& copyOf = "/usr/bin/true") const;
  std::string addScript(const std::filesystem::path& name, const std::string& body = "") const;
  std::string addLink(const std::filesystem::path& name, const std::filesystem::path& target) const;

  /// `lines` follow the entry's type.
  std::string addEntry(const std::string& name, const std::string& lines,
                       const std::filesystem::path& dataFolder = "usr/share") const;

  static constexpr const char* userDataFolder = "home/user/.local/share";

 private:
  std::filesystem::path prepare(const std::filesystem::path& name) const;

  static constexpr std::array<const char*, 3> searchPaths{"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"};
  std::array<std::optional<std::string>, searchPaths.size()> savedSearchPaths_;
  TemporaryFolder folder_;
  std::filesystem::path root_ = std::filesystem::canonical(folder_.path());
};

}  // namespace tavoro::test
