#include "platform/coding/base64.h"

#include <openssl/evp.h>

namespace tavoro::platform {

std::string encodeBase64(const Data& data) {
  // OpenSSL also writes a terminator, which lands on the string's own.
  std::string text((data.size() + 2) / 3 * 4, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(), static_cast<int>(data.size()));
  return text;
}

std::optional<Data> decodeBase64(std::string_view text) {
  if (text.empty()) return Data();
  // OpenSSL skips blanks at the ends and takes "=" anywhere for a zero.
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.size() % 4 != 0 ||
      text.substr(0, text.size() - padding).find_first_not_of(alphabet) != text.npos) {
    return std::nullopt;
  }
  Data data(text.size() / 4 * 3);
  const auto* characters = reinterpret_cast<const unsigned char*>(text.data());
  if (EVP_DecodeBlock(data.data(), characters, static_cast<int>(text.size())) < 0) return std::nullopt;
  data.resize(data.size() - padding);
  return data;
}

}  // namespace tavoro::platform
