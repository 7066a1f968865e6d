#include "logging/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <tuple>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/system/file_descriptor.h"
#include "platform/system_log/system_log.h"

namespace tavoro::logging {
namespace {

using platform::checkSystemCall;
using platform::Date;
using platform::FileDescriptor;
using Path = std::filesystem::path;

class FileHandle final : public FileHandleWrapper {
 public:
  explicit FileHandle(Path file)
      : file_(std::move(file)),
        descriptor_(checkSystemCall(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), file_.native())) {
  }

  std::uint64_t seekToEnd() override {
    const off_t offset = ::lseek(descriptor_.get(), 0, SEEK_END);
    if (offset < 0) throw Error::posix(errno, file_.native());
    return offset;
  }

  void write(std::string_view bytes) override { platform::writeAll(descriptor_, bytes, file_); }
  void synchronize() override { checkSystemCall(::fdatasync(descriptor_.get()), file_.native()); }
  void close() override { descriptor_ = {}; }

 private:
  const Path file_;
  FileDescriptor descriptor_;
};

Date dateOf(const statx_timestamp& time) {
  return Date(Date::duration(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9));
}

using Age = std::tuple<Date, Date, Path>;

Age ageOf(const Path& file, FileManagerWrapper& fileManager) {
  try {
    const auto [created, modified] = fileManager.attributesOfItem(file);
    if (!created) {
      reportBackendError("FileManager",
                         fmt::format("Attributes of file at {} do not contain creation date", file.native()));
    }
    return {created.value_or(modified), modified, file};
  } catch (const Error& error) {
    reportBackendError("FileManager", fmt::format("Failed to get attributes of file at {} with error {}",
                                                  file.native(), error.localizedDescription()));
    return {Date(), Date(), file};
  }
}

}  // namespace

void FileManagerWrapper::fileCreationDateSort(std::vector<Path>& files) {
  if (files.size() < 2) return;
  std::vector<Age> ages;
  ages.reserve(files.size());
  for (const Path& file : files) ages.push_back(ageOf(file, *this));
  std::ranges::sort(ages);
  std::ranges::transform(ages, files.begin(), [](const Age& age) { return std::get<Path>(age); });
}

void FileManager::createDirectory(const Path& folder) {
  platform::createFolders(folder);
}

bool FileManager::fileExists(const Path& file) {
  return ::access(file.c_str(), F_OK) == 0;
}

bool FileManager::createFile(const Path& file) {
  return static_cast<bool>(
      FileDescriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)));
}

void FileManager::moveItem(const Path& source, const Path& destination) {
  checkSystemCall(std::rename(source.c_str(), destination.c_str()), source.native());
}

std::vector<Path> FileManager::contentsOfDirectory(const Path& folder) {
  std::vector<Path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; entry != end; entry.increment(error)) {
    if (!entry->path().filename().native().starts_with('.')) entries.push_back(entry->path());
  }
  if (error) throw Error::posix(error.value(), folder.native());
  return entries;
}

FileAttributes FileManager::attributesOfItem(const Path& file) {
  struct statx status {};
  checkSystemCall(::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &status), file.native());
  FileAttributes attributes{.modificationDate = dateOf(status.stx_mtime)};
  if ((status.stx_mask & STATX_BTIME) != 0) attributes.creationDate = dateOf(status.stx_btime);
  return attributes;
}

void FileManager::removeItem(const Path& file) {
  checkSystemCall(::unlink(file.c_str()), file.native());
}

std::unique_ptr<FileHandleWrapper> FileManager::createFileHandle(const Path& file) {
  return std::make_unique<FileHandle>(file);
}

Path userLogsFolder() {
  const std::optional<Path> library = platform::libraryFolder();
  if (!library) throw Error::posix(ENOENT, "The user's home folder");
  return *library / "Logs";
}

void reportBackendError(std::string_view category, std::string_view text) {
  platform::writeSystemLog(
      {.subsystem = "QXLogger", .category = category, .type = platform::SystemLogType::error, .text = text});
}

}  // namespace tavoro::logging
