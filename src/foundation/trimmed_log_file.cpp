/*
 * Appends one line to a text log and keeps the log from growing without bound. A call takes a
 * lock, cuts the oldest pieces when there are too many, then appends under that same lock. Errors
 * are swallowed in two separate steps, so a log that can't be locked or trimmed can still get its
 * line.
 */
#include "foundation/trimmed_log_file.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/system/utf8.h"

namespace tavoro::foundation {

namespace {

constexpr std::size_t mostPieces = 2000;
constexpr std::size_t droppedPieces = 500;

/// The length of the line separator at the start of `text`, or 0.
std::size_t separatorLength(std::string_view text) {
  // `text` must not be empty. The ASCII range covers LF, VT, FF and CR.
  const auto first = static_cast<unsigned char>(text.front());
  if (first < 0x80) return first >= '\n' && first <= '\r' ? 1 : 0;
  for (const std::string_view separator : {"\u0085", "\u2028", "\u2029"}) {
    if (text.starts_with(separator)) return separator.size();
  }
  return 0;
}

std::vector<std::string_view> splitAtNewlines(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (const std::size_t length = separatorLength(text.substr(index))) {
      pieces.push_back(text.substr(start, index - start));
      start = index + length;
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

void trim(const std::filesystem::path& file) {
  const std::string content = valueOrThrow(platform::readFile(file));
  const auto pieces = splitAtNewlines(content);
  // A log that ends in a line feed has an empty piece after it: 1999 lines make 2000 pieces and
  // stay, while 2000 lines make 2001 and are cut to 1500. That empty piece also makes the joined
  // text end in a line feed, so the next line starts on its own.
  if (pieces.size() <= mostPieces) return;
  const std::string kept = fmt::to_string(fmt::join(pieces.begin() + droppedPieces, pieces.end(), "\n"));
  platform::writeFileAtomically(file, platform::replacingInvalidUTF8(kept));
}

template <class Step>
void attempt(Step step) {
  try {
    step();
  } catch (const Error&) {  // NOLINT(bugprone-empty-catch): a logger has nowhere to report its own failure.
  }
}

}  // namespace

void appendToTrimmedLog(const std::filesystem::path& file, std::string_view line) {
  // Declared outside the first step so that the lock lasts until the append is done.
  std::optional<platform::FileLock> lock;
  attempt([&] {
    lock.emplace(file);
    trim(file);
  });
  attempt([&] { platform::appendToFile(file, platform::replacingInvalidUTF8(line) + "\n"); });
}

}  // namespace tavoro::foundation
