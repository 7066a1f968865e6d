/*
 * Joins values into the text of a list or dictionary at once, so nested values are already text
 * when their parent is built.
 */
#include "logging/metadata.h"

namespace tavoro::logging {

MetadataValue MetadataValue::array(const std::vector<MetadataValue>& values) {
  std::string text;
  for (const char* separator = ""; const MetadataValue& value : values) {
    text += separator + value.description();
    separator = ", ";
  }
  return "[" + text + "]";
}

MetadataValue MetadataValue::dictionary(const Metadata& values) {
  // Tells an empty dictionary from an empty list, `[]`.
  if (values.empty()) return "[:]";
  std::vector<MetadataValue> pairs;
  for (const auto& [key, value] : values) pairs.emplace_back(key + ": " + value.description());
  return array(pairs);
}

}  // namespace tavoro::logging
