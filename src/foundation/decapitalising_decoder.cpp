#include "foundation/decapitalising_decoder.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "foundation/unicode.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::foundation {

namespace {

bool isCapital(std::string_view character) {
  return std::ranges::any_of(scalars(character),
                             [](char32_t scalar) { return u_isupper(scalar) || u_istitle(scalar); });
}

}  // namespace

std::string decapitaliseFirstLetter(std::string_view key) {
  const auto letters = characters(key, 2);
  if (letters.empty()) return {};
  if (u_isdigit(scalars(letters[0]).front())) return std::string("_").append(key);
  if (!isCapital(letters[0]) || (letters.size() > 1 && isCapital(letters[1]))) return std::string(key);
  return lowercased(letters[0]).append(key.substr(letters[0].size()));
}

const platform::JSONDecoder& decapitalisingFirstLetter() {
  static platform::Immortal<platform::JSONDecoder> decoder(
      platform::JSONDecoder{.keyDecodingStrategy = decapitaliseFirstLetter,
                            .dataDecodingStrategy = platform::DataCodingStrategy::byteArray});
  return *decoder;
}

}  // namespace tavoro::foundation
