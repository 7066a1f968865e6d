#include "platform/system/utf8.h"

#include <cstdint>

// Only macros are taken from this header, so nothing links ICU for it.
#include <unicode/utf8.h>

namespace tavoro::platform {
namespace {

std::size_t validPrefixLength(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t next = 0; next < text.size();) {
    const std::size_t start = next;
    UChar32 scalar = 0;
    U8_NEXT(bytes, next, text.size(), scalar);  // NOLINT(bugprone-inc-dec-in-conditions)
    if (scalar < 0) return start;
  }
  return text.size();
}

}  // namespace

bool isValidUTF8(std::string_view bytes) {
  return validPrefixLength(bytes) == bytes.size();
}

std::string replacingInvalidUTF8(std::string_view bytes) {
  std::string text;
  while (true) {
    const std::size_t length = validPrefixLength(bytes);
    text += bytes.substr(0, length);
    if (length == bytes.size()) return text;
    text += "\uFFFD";
    bytes.remove_prefix(length + 1);
  }
}

}  // namespace tavoro::platform
