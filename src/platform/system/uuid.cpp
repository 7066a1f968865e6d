#include "platform/system/uuid.h"

#include <charconv>

#include <sys/random.h>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {
namespace {

constexpr std::string_view layout = "00000000-0000-0000-0000-000000000000";

}  // namespace

UUID UUID::random() {
  UUID id;
  checkSystemCall(static_cast<int>(::getrandom(id.bytes.data(), id.bytes.size(), 0)), "getrandom");
  id.bytes[6] = (id.bytes[6] & 0x0f) | 0x40;
  id.bytes[8] = (id.bytes[8] & 0x3f) | 0x80;
  return id;
}

std::optional<UUID> UUID::parse(std::string_view text) {
  if (text.size() != layout.size()) return std::nullopt;
  UUID id;
  std::size_t at = 0;
  for (std::uint8_t& byte : id.bytes) {
    if (layout[at] == '-') {
      if (text[at] != '-') return std::nullopt;
      ++at;
    }
    const char* digits = &text[at];
    if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) return std::nullopt;
    at += 2;
  }
  return id;
}

std::string UUID::uuidString() const {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string text(layout);
  std::size_t at = 0;
  for (const std::uint8_t byte : bytes) {
    if (text[at] == '-') ++at;
    text[at++] = digits[byte >> 4];
    text[at++] = digits[byte & 0x0f];
  }
  return text;
}

}  // namespace tavoro::platform
