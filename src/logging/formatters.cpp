#include "logging/formatters.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <locale.h>
#include <nlohmann/json.hpp>
#include <wctype.h>
// Only macros are taken from this header, so nothing links ICU for it.
#include <unicode/utf8.h>

#include "logging/timestamps.h"
#include "logging/vocabulary.h"
#include "platform/system/utf8.h"

namespace tavoro::logging {
namespace {

constexpr std::string_view separator = " | ";

/// Room for all of a usual line but its message, so that it is allocated once.
constexpr std::size_t usualOverhead = 64;

/// Every letter, whatever the user's locale, by the C library's table: the extension links no ICU. A letter
/// whose capital is two characters, such as "ß", stays as it is, and so does a byte that is no UTF-8.
void appendUpperCased(std::string& line, std::string_view text) {
  static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t next = 0; next < text.size();) {
    const std::size_t start = next;
    UChar32 scalar = 0;
    U8_NEXT(bytes, next, text.size(), scalar);  // NOLINT(bugprone-inc-dec-in-conditions)
    if (scalar >= 'a' && scalar <= 'z') {
      line += char(scalar - 'a' + 'A');
    } else if (scalar < 0x80 || !unicode) {
      line.append(text.substr(start, next - start));
    } else {
      std::array<std::uint8_t, U8_MAX_LENGTH> capital{};
      std::size_t length = 0;
      U8_APPEND_UNSAFE(capital.data(), length, UChar32(::towupper_l(wint_t(scalar), unicode)));
      line.append(reinterpret_cast<const char*>(capital.data()), length);
    }
  }
}

std::string encodeOrEmpty(const TextMetadata& metadata) {
  const bool isEncodable = std::ranges::all_of(metadata, [](const auto& pair) {
    return platform::isValidUTF8(pair.first) && platform::isValidUTF8(pair.second);
  });
  return metadata.empty() || !isEncodable ? std::string() : nlohmann::json(metadata).dump();
}

void appendBody(std::string& line, const QXLogFormatter::Entry& entry) {
  if (entry.metadata.empty()) {
    line.append(separator).append(entry.message).append(separator);
    return;
  }
  const auto [category, event, rest] = QXLogFormatter::extract(entry.metadata);
  appendUpperCased(line, category + event);
  line.append(separator).append(entry.message).append(separator).append(encodeOrEmpty(rest));
}

}  // namespace

QXLogFormatter::ExtractedMetadata QXLogFormatter::extract(TextMetadata metadata) {
  const auto category = metadata.extract(std::string(rawValue(MetaKey::category)));
  const auto event = metadata.extract(std::string(rawValue(MetaKey::event)));
  return {category ? category.mapped() : "", event ? ":" + event.mapped() : "", std::move(metadata)};
}

std::string FileLogFormatter::formatMessage(const Entry& entry) const {
  std::string line;
  line.reserve(entry.message.size() + usualOverhead);
  appendDate(line, entry.date);
  line.append(separator).append(stringValue(entry.level)).append(separator);
  appendBody(line, entry);
  return line;
}

void FileLogFormatter::appendDate(std::string& line, platform::Date date) const {
  appendUTCTimestamp(line, date);
}

std::string ConsoleLogFormatter::formatMessage(const Entry& entry) const {
  return std::string(emoji(entry.level)) + " " + FileLogFormatter::formatMessage(entry);
}

void ConsoleLogFormatter::appendDate(std::string& line, platform::Date date) const {
  line += localTimestamp(date);
}

std::string OSLogFormatter::formatMessage(const Entry& entry) const {
  std::string line;
  line.reserve(entry.message.size() + usualOverhead);
  appendBody(line, entry);
  return line;
}

}  // namespace tavoro::logging
