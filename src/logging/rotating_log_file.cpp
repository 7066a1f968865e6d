/*
 * Appends batches of lines to a file and moves it aside as an archive when it is full. Each pass
 * of `write` opens the file if need be, picks the lines that still belong in it, writes them in
 * one call and rotates if the last of them found it full. The handle links the steps: while it is
 * null, the next pass has to open the file. Errors stop at `attempt`, so a failure costs lines but
 * doesn't end logging.
 */
#include "logging/rotating_log_file.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "logging/timestamps.h"
#include "platform/error/error.h"
#include "platform/runtime/clock.h"
#include "platform/system/uuid.h"

namespace tavoro::logging {
namespace {

using Path = std::filesystem::path;

/// An archive that comes this soon after the last is not synchronized. At that pace it is about to be
/// deleted, and waiting for the disk would cost lines.
constexpr std::chrono::seconds shortLife{1};

/// Says whether `step` succeeded.
bool attempt(const auto& step) {
  try {
    step();
    return true;
  } catch (const Error&) {
    return false;
  }
}

/// Whether the whole of `name` is "<base>.<digits>.log" or "<base>.<digits>_<identifier>.log".
bool isArchiveName(std::string_view name, const std::string& base) {
  constexpr std::string_view suffix = ".log";
  if (!name.starts_with(base + ".")) return false;
  name.remove_prefix(base.size() + 1);
  if (!name.ends_with(suffix)) return false;
  name.remove_suffix(suffix.size());

  // "240501143456789_1B-2C" splits into the digits and "_1B-2C". Without an underscore `find`
  // gives `npos`, so the digits take everything and the identifier is empty, which passes too.
  const std::string_view digits = name.substr(0, name.find('_'));
  const std::string_view identifier = name.substr(digits.size());
  return !digits.empty() && identifier != "_" &&
         std::ranges::all_of(digits, [](unsigned char c) { return std::isdigit(c) != 0; }) &&
         std::ranges::all_of(identifier,
                             [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace

std::vector<Path> logArchives(const Path& fileUrl, FileManagerWrapper& fileManager) {
  std::vector<Path> archives = fileManager.contentsOfDirectory(fileUrl.parent_path());
  std::erase_if(archives,
                [&](const Path& file) { return !isArchiveName(file.filename().native(), fileUrl.stem()); });
  fileManager.fileCreationDateSort(archives);
  return archives;
}

RotatingLogFile::RotatingLogFile(Path fileUrl, std::shared_ptr<FileManagerWrapper> fileManager,
                                 LogRotation rotation)
    : fileUrl_(std::move(fileUrl)), fileManager_(std::move(fileManager)), rotation_(std::move(rotation)) {}

RotatingLogFile::~RotatingLogFile() {
  if (!fileHandle_) return;
  attempt([&] {
    fileHandle_->synchronize();
    fileHandle_->close();
  });
}

void RotatingLogFile::write(std::span<const std::string_view> lines) {
  while (!lines.empty()) {
    std::uint64_t size = 0;
    attempt([&] { size = openAtEnd(); });
    // Without a handle the remaining lines are dropped. The next call tries to open the file
    // again.
    if (!fileHandle_) return;

    std::size_t count = 0;
    bool isFull = false;
    // Compares the size before each line, or the line's own in an empty file, and takes the line
    // that finds the file full. With a limit of 100, 90 bytes in the file and lines of 20, the
    // first finds 90, the second finds 110 and is the last; the third starts a new file. At least
    // one line is taken, so the outer loop always advances.
    for (; count < lines.size() && !isFull; size += lines[count++].size())
      isFull = std::cmp_greater(size != 0 ? size : lines[count].size(), rotation_.maxFileSize);

    attempt([&] {
      // One view from the first line's start to the last one's end, which is why the lines must
      // lie back to back.
      fileHandle_->write({lines.front().begin(), lines[count - 1].end()});
      if (isFull) rotate();
    });
    lines = lines.subspan(count);
  }
}

std::uint64_t RotatingLogFile::openAtEnd() {
  if (!fileHandle_) {
    fileManager_->createDirectory(fileUrl_.parent_path());
    if (!fileManager_->fileExists(fileUrl_) && fileManager_->createFile(fileUrl_)) {
      if (const auto delegate = rotation_.delegate.lock()) delegate->didCreateLogFile();
    }
    fileHandle_ = fileManager_->createFileHandle(fileUrl_);
  }
  return fileHandle_->seekToEnd();
}

void RotatingLogFile::rotate() {
  const platform::Duration now = platform::dependency<platform::ContinuousClockKey>()->now();
  // The first rotation synchronizes. Later ones do so only when more than `shortLife` has passed
  // since the one before.
  if (!lastRotation_ || now - *lastRotation_ > shortLife) fileHandle_->synchronize();
  lastRotation_ = now;
  // Closed and cleared before the move, so the next pass opens `fileUrl_` anew, even if a step
  // below throws.
  fileHandle_->close();
  fileHandle_ = nullptr;

  // The UUID keeps archives of the same millisecond apart. The name must keep the form that
  // `isArchiveName` accepts, or pruning would pass it over.
  const Path archive = fileUrl_.parent_path() / fmt::format("{}.{}_{}.log", fileUrl_.stem().native(),
                                                            archiveTimestamp(platform::currentDate()),
                                                            platform::UUID::random().uuidString());
  fileManager_->moveItem(fileUrl_, archive);
  pruneArchives(archive);
  if (const auto delegate = rotation_.delegate.lock()) delegate->didRotateLogFile();
}

void RotatingLogFile::pruneArchives(const Path& newest) {
  std::vector<Path> archives = logArchives(fileUrl_, *fileManager_);
  // The newest is known. Dates could not be trusted to find it: they tie, and clocks go back.
  std::erase(archives, newest);
  archives.push_back(newest);

  // The clamp keeps the subtraction below from going under zero. With four archives and a maximum
  // of one, the list shrinks to the three oldest, which are deleted. A maximum of zero or less
  // deletes the newest as well.
  const std::int64_t kept =
      std::clamp<std::int64_t>(rotation_.maxArchivedFilesCount, 0, std::ssize(archives));
  archives.resize(archives.size() - kept);
  for (const Path& archive : archives) fileManager_->removeItem(archive);
}

}  // namespace tavoro::logging
