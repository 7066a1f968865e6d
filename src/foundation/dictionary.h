#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/error/error.h"
#include "platform/runtime/time.h"
#include "platform/system/data.h"
#include "platform/url/url.h"

namespace tavoro::foundation {

/// A JSON object. Any other value reads as an empty one.
using Dictionary = nlohmann::json;

/// In the domain "Dictionary", with the code -1.
Error missingKeyError(std::string_view key);

// Typed reads: `foundation::string(answer, "Name")` gives nothing when the key is missing or holds another
// type, and `foundation::stringOrThrow(answer, "Name")` throws `missingKeyError` then.

/// `T` is one of the types below. An integer counts as a floating-point number, but not the other way round.
template <class T>
std::optional<T> valueIfPresent(const Dictionary& dictionary, std::string_view key);

/// The date that many seconds after 1970, and after now.
std::optional<platform::Date> unixTimestamp(const Dictionary& dictionary, std::string_view key);
std::optional<platform::Date> unixTimestampFromNow(const Dictionary& dictionary, std::string_view key);

/// The throwing twin of the accessor `read`.
template <auto read>
auto orThrow(const Dictionary& dictionary, std::string_view key) {
  auto value = read(dictionary, key);
  if (!value) throw missingKeyError(key);
  return *std::move(value);
}

template <class T>
T valueOrThrow(const Dictionary& dictionary, std::string_view key) {
  return orThrow<valueIfPresent<T>>(dictionary, key);
}

inline constexpr auto& url = valueIfPresent<platform::URL>;
inline constexpr auto& double_ = valueIfPresent<double>;
inline constexpr auto& int_ = valueIfPresent<std::int64_t>;
inline constexpr auto& stringArray = valueIfPresent<std::vector<std::string>>;
inline constexpr auto& intArray = valueIfPresent<std::vector<std::int64_t>>;
inline constexpr auto& jsonArray = valueIfPresent<std::vector<Dictionary>>;
std::optional<Dictionary> jsonDictionary(const Dictionary& dictionary, std::string_view key);
std::optional<std::string> string(const Dictionary& dictionary, std::string_view key);
std::optional<bool> bool_(const Dictionary& dictionary, std::string_view key);

inline constexpr auto& urlOrThrow = valueOrThrow<platform::URL>;
inline constexpr auto& doubleOrThrow = valueOrThrow<double>;
inline constexpr auto& intOrThrow = valueOrThrow<std::int64_t>;
inline constexpr auto& stringArrayOrThrow = valueOrThrow<std::vector<std::string>>;
inline constexpr auto& intArrayOrThrow = valueOrThrow<std::vector<std::int64_t>>;
inline constexpr auto& jsonArrayOrThrow = valueOrThrow<std::vector<Dictionary>>;
inline constexpr auto& jsonDictionaryOrThrow = valueOrThrow<Dictionary>;
inline constexpr auto& stringOrThrow = valueOrThrow<std::string>;
inline constexpr auto& boolOrThrow = valueOrThrow<bool>;
inline constexpr auto& unixTimestampOrThrow = orThrow<unixTimestamp>;
inline constexpr auto& unixTimestampFromNowOrThrow = orThrow<unixTimestampFromNow>;

/// A keyed archive is such a dictionary too; its texts are read with `string`.
inline constexpr auto& decodeIntegerIfPresent = int_;
inline constexpr auto& decodeInt64IfPresent = int_;

/// Throws `error` in place of the usual one.
std::string string(const Dictionary& dictionary, std::string_view key, const Error& error);
bool bool_(const Dictionary& dictionary, std::string_view key, bool defaultValue);

/// A text as it is, and a number as in "3.0".
std::optional<std::string> stringOrDoubleAsString(const Dictionary& dictionary, std::string_view key);

/// A text as it is, and any other value as JSON.
std::optional<std::string> anyAsString(const Dictionary& dictionary, std::string_view key);

/// Nothing unless the bytes are a JSON object.
std::optional<Dictionary> jsonDictionary(const platform::Data& data);

/// A dictionary, or an array of them, as JSON. Empty when it holds what JSON can't: bytes, a number that is
/// not finite, a text that is not UTF-8.
std::string jsonText(const nlohmann::json& value, bool prettyPrinted = false);

}  // namespace tavoro::foundation
