#pragma once

#include <filesystem>
#include <string>

#include "support/temporary_folder.h"

namespace tavoro::test {

/// A machine's applications, in a folder that stands for "/". From its construction on, the process finds
/// desktop entries in home/user/.local/share and usr/share there, and programs in usr/bin first.
class InstalledApplications {
 public:
  InstalledApplications();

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

  TemporaryFolder folder_;
  std::filesystem::path root_ = std::filesystem::canonical(folder_.path());
};

}  // namespace tavoro::test
