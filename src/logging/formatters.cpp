#include "logging/formatters.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "logging/timestamps.h"
#include "logging/vocabulary.h"
#include "platform/system/utf8.h"

namespace tavoro::logging {
namespace {

constexpr std::string_view separator = " | ";

/// Room for all of a usual line but its message, so that it is allocated once.
constexpr std::size_t usualOverhead = 64;

void appendUpperCased(std::string& line, std::string_view text) {
  for (const char letter : text) line += letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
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
