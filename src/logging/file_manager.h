#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/runtime/time.h"

// All that the log files need of the file system. These calls block, and fail by throwing `Error`.
namespace tavoro::logging {

class FileHandleWrapper {
 public:
  virtual ~FileHandleWrapper() = default;

  /// Returns the new offset.
  virtual std::uint64_t seekToEnd() = 0;
  virtual void write(std::string_view bytes) = 0;
  virtual void synchronize() = 0;
  virtual void close() = 0;
};

struct FileAttributes {
  /// Not every file system records it.
  std::optional<platform::Date> creationDate;
  platform::Date modificationDate;
};

class FileManagerWrapper {
 public:
  using Path = std::filesystem::path;

  virtual ~FileManagerWrapper() = default;

  /// With the missing folders above it.
  virtual void createDirectory(const Path& folder) = 0;
  virtual bool fileExists(const Path& file) = 0;

  /// Creates an empty file where there is none, and says whether it did. Never throws.
  virtual bool createFile(const Path& file) = 0;
  virtual void moveItem(const Path& source, const Path& destination) = 0;

  /// Without the hidden entries.
  virtual std::vector<Path> contentsOfDirectory(const Path& folder) = 0;
  virtual FileAttributes attributesOfItem(const Path& file) = 0;
  virtual void removeItem(const Path& file) = 0;

  /// For a file that exists.
  virtual std::unique_ptr<FileHandleWrapper> createFileHandle(const Path& file) = 0;

  /// Sorts oldest first. Creation dates can be missing or equal, so the modification date and then the name
  /// decide after them. A file that can't be examined is reported to the system log and comes first.
  void fileCreationDateSort(std::vector<Path>& files);
};

/// The real file system. What it creates only its owner can read.
class FileManager : public FileManagerWrapper {
 public:
  void createDirectory(const Path& folder) override;
  bool fileExists(const Path& file) override;
  bool createFile(const Path& file) override;
  void moveItem(const Path& source, const Path& destination) override;
  std::vector<Path> contentsOfDirectory(const Path& folder) override;
  FileAttributes attributesOfItem(const Path& file) override;
  void removeItem(const Path& file) override;
  std::unique_ptr<FileHandleWrapper> createFileHandle(const Path& file) override;
};

/// The folder "Logs" of the user's Library folder, which need not exist. Throws for a user without a home.
std::filesystem::path userLogsFolder();

/// Tells the system log of a failure of the logging backend's own.
void reportBackendError(std::string_view category, std::string_view text);

}  // namespace tavoro::logging
