#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "logging/file_manager.h"

namespace tavoro::logging {

/// Called on the queue that writes the file.
class FileLogHandlerDelegate {
 public:
  virtual ~FileLogHandlerDelegate() = default;

  virtual void didCreateLogFile() = 0;
  virtual void didRotateLogFile() = 0;
};

struct LogRotation {
  /// The file is archived after the first line that finds it larger than this, or that alone is.
  std::int64_t maxFileSize = 102400;
  std::int64_t maxArchivedFilesCount = 1;
  std::weak_ptr<FileLogHandlerDelegate> delegate;
};

/// The archives that a `RotatingLogFile` of `fileUrl` made and kept, oldest first. Throws.
std::vector<std::filesystem::path> logArchives(const std::filesystem::path& fileUrl,
                                               FileManagerWrapper& fileManager);

/// A log file that moves on to "<name>.<local time>_<UUID>.log" when it is full. For one thread at a time.
class RotatingLogFile {
 public:
  /// Touches nothing until the first line.
  RotatingLogFile(std::filesystem::path fileUrl, std::shared_ptr<FileManagerWrapper> fileManager,
                  LogRotation rotation);
  ~RotatingLogFile();

  /// Writes lines that lie back to back in memory, with one call for each file that they fill. A log has
  /// nowhere to report its own failures: what can't be written is lost, and the next lines are tried afresh.
  void write(std::span<const std::string_view> lines);

 private:
  std::uint64_t openAtEnd();
  void rotate();
  void pruneArchives(const std::filesystem::path& newest);

  const std::filesystem::path fileUrl_;
  const std::shared_ptr<FileManagerWrapper> fileManager_;
  const LogRotation rotation_;
  std::unique_ptr<FileHandleWrapper> fileHandle_;
  std::optional<platform::Duration> lastRotation_;
};

}  // namespace tavoro::logging
