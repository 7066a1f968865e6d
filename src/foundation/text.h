#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavoro::foundation {

/// Says which Unicode scalars belong to the set.
using CharacterSet = bool (*)(char32_t scalar);

/// Blanks of every width, and the tab; no line breaks.
bool isWhitespace(char32_t scalar);

inline std::string prepending(std::string_view text, std::string_view other) {
  return std::string(other).append(text);
}

inline std::string appending(std::string_view text, std::string_view other) {
  return prepending(other, text);
}

/// The pieces between separators that are not empty, each then trimmed at both ends. None for no text.
std::vector<std::string> splitToArray(std::optional<std::string_view> text, char separator,
                                      CharacterSet trimmingCharacters = nullptr);

/// Removes blanks, tabs, carriage returns and vertical bars from the end of each line.
std::string trimTrailingSpaces(std::string_view text);

/// Those of the first and the last word that do not begin with punctuation, in upper case; else "?".
std::string initials(std::string_view text);

/// Whether the whole text is an address by RFC 5322. Takes linear time.
bool isValidEmail(std::string_view text);

/// The first four bytes as a little-endian number, padded with zeros.
std::int32_t charPattern(std::string_view text);

// Offsets count characters as the user sees them. One beyond the text stands for its end.

/// The position of that character's first byte.
std::size_t indexAt(std::string_view text, std::size_t offset);

/// A view of `count` characters from `offset` on; by default, all the rest.
std::string_view substring(std::string_view text, std::size_t offset,
                           std::size_t count = std::string_view::npos);

inline std::string_view characterAt(std::string_view text, std::size_t offset) {
  return substring(text, offset, 1);
}

}  // namespace tavoro::foundation
