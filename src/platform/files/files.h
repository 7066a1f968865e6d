#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/system/file_descriptor.h"

// These calls block. They fail with a POSIX error that names the path, and what they create only its owner
// can read.
namespace tavoro::platform {

/// The whole file, as it is.
Result<std::string> readFile(const std::filesystem::path& file);

/// Writes all of `content` to the open `file`. Throws.
void writeAll(const FileDescriptor& descriptor, std::string_view content, const std::filesystem::path& file);

/// Replaces the file, creating the folders above it. A reader, or a crash, sees the old content or the new,
/// never a part. Throws, leaving the old content.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);

/// Removes the temporary files that writers of `file` killed half way through left beside it. Only for the
/// holder of the file's lock, where every writer of the file holds it. Never throws.
void removeAbandonedWrites(const std::filesystem::path& file);

/// Adds to the end of the file, creating it and the folders above it. Throws.
void appendToFile(const std::filesystem::path& file, std::string_view content);

/// Creates whatever is missing of the folder. Throws.
void createFolders(const std::filesystem::path& folder);

/// Whether `name`, appended to a folder, names something directly inside that folder.
bool isPlainFileName(std::string_view name);

}  // namespace tavoro::platform
