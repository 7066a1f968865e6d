#pragma once

#include <filesystem>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Keeps other threads and processes from changing a file between a read and the write that depends on it. It
/// ends with this object or its process. Plain readers need none, but every writer of a locked file takes it:
/// the next holder removes what one that was killed while writing left.
class [[nodiscard]] FileLock {
 public:
  /// Blocks until nobody else holds the lock of `file`, which need not exist, then removes the temporary
  /// files of earlier holders that died writing it. Throws.
  explicit FileLock(const std::filesystem::path& file);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileDescriptor descriptor_;
};

}  // namespace tavoro::platform
