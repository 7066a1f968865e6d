/*
 * Reads, appends to and atomically replaces whole files through POSIX calls. An atomic write fills
 * a temporary file beside the target and renames it into place, so readers see the old content or
 * the new, never a part. A writer killed before the rename leaves its temporary file behind, and
 * the clean-up finds it by its name. Both kinds of write create missing folders first.
 */
#include "platform/files/files.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavoro::platform {
namespace {

using std::filesystem::path;

// Makes a rename durable. The rename has happened by now, so a folder that can't be synced is no failure.
void syncFolder(const path& folder) {
  const FileDescriptor descriptor(::open(folder.empty() ? "." : folder.c_str(), O_DIRECTORY | O_CLOEXEC));
  if (descriptor) ::fsync(descriptor.get());
}

// Named after the file, so that whoever holds the file's lock knows which writer left it.
std::string temporaryPrefix(const path& file) {
  return "." + file.filename().native() + ".writing-";
}

}  // namespace

Result<std::string> readFile(const path& file) {
  const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor) return failure(Error::posix(errno, file.native()));
  std::string content;
  std::array<char, 16384> chunk;
  while (true) {
    const ssize_t count = TEMP_FAILURE_RETRY(::read(descriptor.get(), chunk.data(), chunk.size()));
    if (count < 0) return failure(Error::posix(errno, file.native()));
    // A count of zero is the end of the file; a short read just leads to another round.
    if (count == 0) return content;
    content.append(chunk.data(), count);
  }
}

void writeAll(const FileDescriptor& descriptor, std::string_view content, const path& file) {
  while (!content.empty()) {
    // `write` may take only part of the content, so the loop goes on with the rest.
    const ssize_t written = TEMP_FAILURE_RETRY(::write(descriptor.get(), content.data(), content.size()));
    if (written < 0) throw Error::posix(errno, file.native());
    content.remove_prefix(written);
  }
}

void writeFileAtomically(const path& file, std::string_view content) {
  createFolders(file.parent_path());
  // In the target's own folder, because `rename` cannot cross file systems. `mkostemp` replaces
  // the six X's in place.
  std::string temporary = file.parent_path() / (temporaryPrefix(file) + "XXXXXX");
  const FileDescriptor descriptor(checkSystemCall(::mkostemp(temporary.data(), O_CLOEXEC), file.native()));
  try {
    writeAll(descriptor, content, file);
    // Must precede the rename; otherwise a crash could leave the new name on content that never
    // reached the disk.
    checkSystemCall(::fsync(descriptor.get()), file.native());
    checkSystemCall(::rename(temporary.c_str(), file.c_str()), file.native());
  } catch (const Error&) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(file.parent_path());
}

// Call it only while holding the file's lock, or it may delete a temporary file still being
// written.
void removeAbandonedWrites(const path& file) {
  const std::string prefix = temporaryPrefix(file);
  const path folder = file.has_parent_path() ? file.parent_path() : path(".");
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename();
    // For "a.txt" the prefix has 15 characters, so only names of 21 match. The length check spares
    // ".a.txt.writing-b.writing-XXXXXX", which belongs to a file named "a.txt.writing-b".
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) ::unlink(entry->path().c_str());
  }
}

void appendToFile(const path& file, std::string_view content) {
  createFolders(file.parent_path());
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  const FileDescriptor descriptor(checkSystemCall(::open(file.c_str(), flags, 0600), file.native()));
  writeAll(descriptor, content, file);
}

void createFolders(const path& folder) {
  std::error_code ignored;
  // Ends the recursion at an empty path, at the root or at the first folder that exists.
  if (!folder.has_relative_path() || is_directory(folder, ignored)) return;
  createFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  // Saved because the check below may change `errno`. If someone else made the folder meanwhile,
  // `mkdir` fails but the goal is met.
  const int error = errno;
  if (!is_directory(folder, ignored)) throw Error::posix(error, folder.native());
}

bool isPlainFileName(std::string_view name) {
  // A zero byte would cut the name short in a system call.
  return !name.empty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

}  // namespace tavoro::platform
