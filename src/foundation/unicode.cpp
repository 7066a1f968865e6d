/*
 * Splits UTF-8 text into visible characters or code points and changes its case, with ICU doing
 * the Unicode work. Splitting into characters yields views into the caller's bytes, while the
 * other functions convert to UTF-16 and return new strings.
 */
#include "foundation/unicode.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include "platform/error/fatal_error.h"

namespace tavoro::foundation {

namespace {

// A text of nothing but these has one character for each byte.
bool isPrintableASCII(char byte) {
  return byte >= ' ' && byte <= '~';
}

}  // namespace

std::vector<std::string_view> characters(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> found;
  // Plain text needs no ICU. Control characters are kept out of this path because CR LF is one
  // character of two bytes. Empty text also ends here, with no characters.
  if (std::ranges::all_of(text, isPrintableASCII)) {
    while (found.size() < std::min(limit, text.size())) found.push_back(text.substr(found.size(), 1));
    return found;
  }

  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUTextPointer source(utext_openUTF8(nullptr, text.data(), text.size(), &status));
  const std::unique_ptr<icu::BreakIterator> boundaries(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // This must come before `boundaries` is used, since it is null when its creation failed.
  if (U_FAILURE(status)) platform::fatalError(u_errorName(status));
  boundaries->setText(source.getAlias(), status);
  // Over a UTF-8 source the boundaries are byte offsets, so they can cut `text` directly: "e" with
  // a combining acute accent is one view of three bytes.
  for (int start = 0, end = boundaries->next(); end != icu::BreakIterator::DONE && found.size() < limit;
       start = end, end = boundaries->next()) {
    found.push_back(text.substr(start, end - start));
  }
  return found;
}

std::u32string scalars(std::string_view text) {
  const auto units = icu::UnicodeString::fromUTF8(text);
  std::u32string found;
  // Steps by code point, not by UTF-16 unit: U+1F600 takes two units and still gives one scalar.
  for (int index = 0; index < units.length(); index = units.moveIndex32(index, 1))
    found += static_cast<char32_t>(units.char32At(index));
  return found;
}

std::string lowercased(std::string_view text) {
  std::string bytes;
  return icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(bytes);
}

// The result may differ in length from `text`: "ß" becomes "SS".
std::string uppercased(std::string_view text) {
  std::string bytes;
  return icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(bytes);
}

}  // namespace tavoro::foundation
