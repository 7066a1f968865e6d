#include "foundation/dictionary.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "foundation/qx_log.h"
#include "platform/coding/json_text.h"
#include "platform/error/user_info_keys.h"
#include "platform/runtime/clock.h"

namespace tavoro::foundation {

using platform::Date;
using platform::URL;

namespace {

using Value = nlohmann::json;

template <class T>
std::optional<T> convert(const Value& value) {
  const auto valueIf = [&](bool hasType) {
    return hasType ? std::optional<T>(value.get<T>()) : std::nullopt;
  };
  if constexpr (std::same_as<T, Dictionary>) {
    return valueIf(value.is_object());
  } else if constexpr (std::same_as<T, std::string>) {
    return valueIf(value.is_string());
  } else if constexpr (std::same_as<T, bool>) {
    return valueIf(value.is_boolean());
  } else if constexpr (std::same_as<T, double>) {
    return valueIf(value.is_number());
  } else if constexpr (std::same_as<T, std::int64_t>) {
    return valueIf(value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                              : value.is_number_integer());
  } else {
    const auto fits = [](const Value& element) {
      return convert<typename T::value_type>(element).has_value();
    };
    return valueIf(value.is_array() && std::all_of(value.begin(), value.end(), fits));
  }
}

template <>
std::optional<URL> convert(const Value& value) {
  return convert<std::string>(value).and_then(URL::parse);
}

std::optional<Date> dateAfter(Date origin, std::optional<double> seconds) {
  if (!seconds) return std::nullopt;
  return origin + Date::duration(*seconds);
}

bool hasJSONForm(const Value& value) {
  if (value.is_structured()) return std::all_of(value.begin(), value.end(), hasJSONForm);
  return value.is_number_float() ? std::isfinite(value.get<double>()) : !value.is_binary();
}

}  // namespace

Error missingKeyError(std::string_view key) {
  const std::string text = fmt::format("Dictionary doesn't contain key: \"{}\" of type String", key);
  return {"Dictionary", -1, text, {{std::string(platform::localizedDescriptionKey), text}}};
}

template <class T>
std::optional<T> valueIfPresent(const Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  if (entry == dictionary.end()) return std::nullopt;
  return convert<T>(*entry);
}

template std::optional<bool> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<double> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<std::int64_t> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<std::string> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<URL> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<Dictionary> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<std::vector<std::int64_t>> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<std::vector<std::string>> valueIfPresent(const Dictionary&, std::string_view);
template std::optional<std::vector<Dictionary>> valueIfPresent(const Dictionary&, std::string_view);

std::optional<Date> unixTimestamp(const Dictionary& dictionary, std::string_view key) {
  return dateAfter(Date(), double_(dictionary, key));
}

std::optional<Date> unixTimestampFromNow(const Dictionary& dictionary, std::string_view key) {
  return dateAfter(platform::currentDate(), double_(dictionary, key));
}

std::optional<Dictionary> jsonDictionary(const Dictionary& dictionary, std::string_view key) {
  return valueIfPresent<Dictionary>(dictionary, key);
}

std::optional<std::string> string(const Dictionary& dictionary, std::string_view key) {
  return valueIfPresent<std::string>(dictionary, key);
}

std::optional<bool> bool_(const Dictionary& dictionary, std::string_view key) {
  return valueIfPresent<bool>(dictionary, key);
}

std::string string(const Dictionary& dictionary, std::string_view key, const Error& error) {
  if (auto text = string(dictionary, key)) return *std::move(text);
  throw Error(error);
}

bool bool_(const Dictionary& dictionary, std::string_view key, bool defaultValue) {
  return bool_(dictionary, key).value_or(defaultValue);
}

std::optional<std::string> stringOrDoubleAsString(const Dictionary& dictionary, std::string_view key) {
  if (const auto number = double_(dictionary, key)) return platform::dumpJSON(*number);
  return string(dictionary, key);
}

std::optional<std::string> anyAsString(const Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  if (entry == dictionary.end()) return std::nullopt;
  return entry->is_string() ? entry->get<std::string>() : platform::dumpJSON(*entry);
}

std::optional<Dictionary> jsonDictionary(const platform::Data& data) try {
  return convert<Dictionary>(platform::parseJSON(data));
} catch (const Error&) {
  return std::nullopt;
}

std::string jsonText(const Value& value, bool prettyPrinted) try {
  if (!value.is_structured() || !hasJSONForm(value)) return {};
  return value.dump(prettyPrinted ? 2 : -1);
} catch (const Value::exception& error) {
  if (value.is_object()) QXLog::debug(error.what());
  return {};
}

}  // namespace tavoro::foundation
