#pragma once

#include <map>
#include <string>
#include <vector>

#include <fmt/core.h>

namespace tavoro::logging {

class MetadataValue;

using Metadata = std::map<std::string, MetadataValue, std::less<>>;
using TextMetadata = std::map<std::string, std::string, std::less<>>;

/// A text, anything else that fmt can format, a list or a dictionary. Handlers need only its text form.
class MetadataValue {
 public:
  MetadataValue() = default;

  template <class T>
  requires(!std::is_same_v<T, MetadataValue> && fmt::is_formattable<T>::value) MetadataValue(const T& value)
      : description_(fmt::format("{}", value)) {}

  /// Reads `[a, b]`.
  static MetadataValue array(const std::vector<MetadataValue>& values);

  /// Reads `[key: a, other: b]`.
  static MetadataValue dictionary(const Metadata& values);

  const std::string& description() const { return description_; }
  bool operator==(const MetadataValue&) const = default;

 private:
  std::string description_;
};

}  // namespace tavoro::logging
