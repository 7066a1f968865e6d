/*
 * Splits, trims, abbreviates and indexes UTF-8 text. `characters` supplies views into the caller's
 * text, and the trimming of pieces, the initials and the offsets are built on them, so a character
 * of several bytes is not cut apart. `substring` returns a view as well, so the text must outlive
 * it.
 */
#include "foundation/text.h"

#include <algorithm>
#include <ranges>

#include <re2/re2.h>
#include <unicode/uchar.h>

#include "foundation/unicode.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::foundation {

namespace {

constexpr const char* emailPattern =
    R"re((?i)(?:[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+)*)re"
    R"re(|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*"))re"
    R"re(@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)re"
    R"re(|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)re"
    R"re(|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";

// A character belongs only when all its scalars do, so a space with a combining mark is no blank.
bool belongsTo(CharacterSet set, std::string_view character) {
  return std::ranges::all_of(scalars(character), set);
}

std::string trimmed(std::string_view text, CharacterSet set) {
  const auto all = characters(text);
  const auto stays = [&](std::string_view character) { return !belongsTo(set, character); };
  const auto first = std::ranges::find_if(all, stays);
  if (first == all.end()) return {};
  return {first->begin(), std::find_if(all.rbegin(), all.rend(), stays)->end()};
}

}  // namespace

bool isWhitespace(char32_t scalar) {
  return u_isblank(static_cast<UChar32>(scalar));
}

std::vector<std::string> splitToArray(std::optional<std::string_view> text, char separator,
                                      CharacterSet trimmingCharacters) {
  std::vector<std::string> pieces;
  for (const auto range : std::views::split(text.value_or(""), separator)) {
    const std::string_view piece(range.begin(), range.end());
    // Tested before trimming: split at commas and trimmed of blanks, "a,,b" gives two pieces, but
    // "a, ,b" gives three, the middle one empty.
    if (piece.empty()) continue;
    pieces.push_back(trimmingCharacters ? trimmed(piece, trimmingCharacters) : std::string(piece));
  }
  return pieces;
}

std::string trimTrailingSpaces(std::string_view text) {
  std::string result;
  // When nothing is to stay, npos + 1 is 0 and the whole result goes. The set has no line break,
  // so earlier lines are left alone.
  const auto trimEnd = [&] { result.erase(result.find_last_not_of(" |\t\r") + 1); };
  for (const char byte : text) {
    if (byte == '\n') trimEnd();
    result += byte;
  }
  trimEnd();
  return result;
}

std::string initials(std::string_view text) {
  constexpr std::string_view punctuation = R"([.,/#!$@%^&*;:{}=\-_`~()])";
  std::vector<std::string> found;
  bool startsWord = true;
  for (const std::string_view character : characters(text)) {
    const bool isBlank = belongsTo(isWhitespace, character);
    if (startsWord && !isBlank && !punctuation.contains(character)) found.push_back(uppercased(character));
    // Only a character right after a blank can start a word: "red (old) fox bag" finds R, F and B
    // and gives "RB".
    startsWord = isBlank;
  }
  if (found.empty()) return "?";
  return found.size() == 1 ? found.front() : found.front() + found.back();
}

bool isValidEmail(std::string_view text) {
  static platform::Immortal<RE2> pattern(emailPattern);
  return RE2::FullMatch(text, *pattern);
}

std::int32_t charPattern(std::string_view text) {
  std::uint32_t bits = 0;
  // Runs from the last byte to the first, so that the first ends up lowest: "ab" gives 0x6261.
  for (const unsigned char byte : text.substr(0, 4) | std::views::reverse) bits = bits << 8 | byte;
  return static_cast<std::int32_t>(bits);
}

std::size_t indexAt(std::string_view text, std::size_t offset) {
  const auto before = characters(text, offset);
  // The end of the last character before `offset` is where the next one begins, or the end of a
  // shorter text.
  return before.empty() ? 0 : before.back().end() - text.begin();
}

std::string_view substring(std::string_view text, std::size_t offset, std::size_t count) {
  const std::string_view rest = text.substr(indexAt(text, offset));
  return rest.substr(0, indexAt(rest, count));
}

}  // namespace tavoro::foundation
