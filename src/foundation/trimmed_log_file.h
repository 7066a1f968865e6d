#pragma once

#include <filesystem>
#include <string_view>

namespace tavoro::foundation {

/// Adds `line` and a line feed to the file, first dropping its 500 oldest lines when it holds 2000. Processes
/// may share the file. A failure loses at most this line, silently.
void appendToTrimmedLog(const std::filesystem::path& file, std::string_view line);

}  // namespace tavoro::foundation
