/*
 * Makes a uniquely named folder under the system's temporary directory, fills and reads files in
 * it, and deletes the whole tree with the object.
 */
#include "support/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/error/error.h"

namespace tavoro::test {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
  std::string name = fs::temp_directory_path() / "tavoro-test-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) throw Error::posix(errno, name);
  // `mkdtemp` has filled in the X's of `name` in place. The canonical form has no symlinks left in
  // it.
  path_ = fs::canonical(name);
}

TemporaryFolder::~TemporaryFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TemporaryFolder::write(const fs::path& name, std::string_view content) const {
  fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string contentOf(const fs::path& file) {
  std::ostringstream content;
  content << std::ifstream(file, std::ios::binary).rdbuf();
  return content.str();
}

}  // namespace tavoro::test
