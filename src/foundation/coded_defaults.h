#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/coding/coding.h"
#include "platform/user_defaults/user_defaults.h"

namespace tavoro::foundation {

namespace detail {
// Both throw when the value has no such form.
std::shared_ptr<const nlohmann::json> readCodedValue(const platform::Data& propertyList);
platform::Data writeCodedValue(const nlohmann::json& value);
}  // namespace detail

/// The value that `setEncodableValue` stored; nothing when there is none of this type.
template <class T>
std::optional<T> decodableValue(const platform::UserDefaults& defaults, std::string_view key) try {
  const std::optional<platform::Data> stored = defaults.data(key);
  if (!stored) return std::nullopt;
  return platform::JSONDecoder().decodeValue<T>(*detail::readCodedValue(*stored));
} catch (const Error&) {
  return std::nullopt;
}

/// Stores the value as the data of a binary property list. One that can't be encoded leaves the old entry.
template <class T>
void setEncodableValue(const platform::UserDefaults& defaults, const T& value, std::string_view key) try {
  const auto document = platform::detail::makeDocument();
  const platform::JSONEncoder options;
  platform::Encoder(*document, options).encode(value);
  defaults.setData(key, detail::writeCodedValue(*document));
} catch (const Error&) {
  return;
}

/// Nothing removes the entry.
template <class T>
void setEncodableValue(const platform::UserDefaults& defaults, const std::optional<T>& value,
                       std::string_view key) {
  if (value) return setEncodableValue(defaults, *value, key);
  defaults.removeObject(key);
}

}  // namespace tavoro::foundation
