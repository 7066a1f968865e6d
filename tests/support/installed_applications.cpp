#include "support/installed_applications.h"

#include <cstdlib>

namespace tavoro::test {

namespace fs = std::filesystem;

InstalledApplications::InstalledApplications() {
  // A variable that was not set stays nullopt, so the destructor unsets it rather than leaving it
  // empty.
  for (std::size_t index = 0; index < searchPaths.size(); ++index)
    if (const char* value = std::getenv(searchPaths[index])) savedSearchPaths_[index] = value;
  ::setenv("XDG_DATA_HOME", path(userDataFolder).c_str(), 1);
  ::setenv("XDG_DATA_DIRS", path("usr/share").c_str(), 1);
  ::setenv("PATH", (path("usr/bin") + ":" + std::getenv("PATH")).c_str(), 1);
}

InstalledApplications::~InstalledApplications() {
  for (std::size_t index = 0; index < searchPaths.size(); ++index) {
    if (savedSearchPaths_[index])
      ::setenv(searchPaths[index], savedSearchPaths_[index]->c_str(), 1);
    else
      ::unsetenv(searchPaths[index]);
  }
}

std::string InstalledApplications::addProgram(const fs::path& name, const fs::path& copyOf) const {
  // Throws if `name` exists already.
  fs::copy_file(copyOf, prepare(name));
  return path(name);
}

std::string InstalledApplications::addScript(const fs::path& name, const std::string& body) const {
  fs::permissions(folder_.write(name, "#!/bin/sh\n" + body), fs::perms::owner_all);
  return path(name);
}

std::string InstalledApplications::addLink(const fs::path& name, const fs::path& target) const {
  fs::create_symlink(root_ / target, prepare(name));
  return path(name);
}

std::string InstalledApplications::addEntry(const std::string& name, const std::string& lines,
                                            const fs::path& dataFolder) const {
  return folder_.write(dataFolder / "applications" / (name + ".desktop"),
                       "[Desktop Entry]\nType=Application\n" + lines + "\n");
}

fs::path InstalledApplications::prepare(const fs::path& name) const {
  fs::create_directories((root_ / name).parent_path());
  return root_ / name;
}

}  // namespace tavoro::test
