#pragma once

#include <gtest/gtest.h>

#include "platform/coding/coding.h"

namespace tavoro::test {

/// The error with which reading `text` as a `T` fails. Fails the test when there is none.
template <class T>
platform::DecodingError decodingErrorOf(std::string_view text, const platform::JSONDecoder& decoder = {}) {
  try {
    decoder.decode<T>(text);
  } catch (const Error& error) {
    if (const auto* decoding = error.as<platform::DecodingError>()) return *decoding;
  }
  ADD_FAILURE() << "no decoding error for " << text;
  return {};
}

/// Checks the JSON form of `value` in both directions. The order of keys and the spacing are free.
template <class T>
void expectJSONForm(const T& value, std::string_view text) {
  const auto expected = platform::detail::parseDocument(text);
  EXPECT_EQ(platform::JSONEncoder().encodeText(value), platform::dumpJSON(*expected));
  EXPECT_TRUE(platform::JSONDecoder().decode<T>(text) == value) << text;
}

}  // namespace tavoro::test
