#pragma once

#include <filesystem>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Keeps other threads and processes from changing a file between a read and the write that depends on it. It
/// ends with this object or its process. Plain readers need none.
class [[nodiscard]] FileLock {
 public:
  /// Blocks until nobody else holds the lock of `file`, which need not exist. Throws.
  explicit FileLock(const std::filesystem::path& file);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileDescriptor descriptor_;
};

}  // namespace tavoro::platform
