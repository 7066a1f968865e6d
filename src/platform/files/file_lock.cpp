#include "platform/files/file_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/files/files.h"

namespace tavoro::platform {

// Every atomic write replaces the file itself, so the lock is on a hidden one beside it, which stays.
FileLock::FileLock(const std::filesystem::path& file) {
  createFolders(file.parent_path());
  const std::string name = file.parent_path() / ("." + file.filename().native() + ".lock");
  descriptor_ =
      FileDescriptor(checkSystemCall(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), name));
  checkSystemCall(TEMP_FAILURE_RETRY(::flock(descriptor_.get(), LOCK_EX)), name);
  removeAbandonedWrites(file);
}

// Closing would not be enough: a child forked meanwhile shares the descriptor.
FileLock::~FileLock() {
  ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace tavoro::platform
