#include "foundation/coded_defaults.h"

#include <nlohmann/json.hpp>

#include "platform/property_list/property_list.h"

namespace tavoro::foundation {

using nlohmann::json;

namespace {

// What stands for null in a property list, which has none.
constexpr const char* nullMarker = "$null";

void replaceAll(json& value, const json& from, const json& to) {
  if (value == from) {
    value = to;
  } else if (value.is_structured()) {
    for (json& child : value) replaceAll(child, from, to);
  }
}

}  // namespace

std::shared_ptr<const json> detail::readCodedValue(const platform::Data& propertyList) {
  auto value =
      std::make_shared<json>(valueOrThrow(platform::parsePropertyList(platform::asText(propertyList))));
  replaceAll(*value, nullMarker, nullptr);
  return value;
}

platform::Data detail::writeCodedValue(const json& value) {
  json marked = value;
  replaceAll(marked, nullptr, nullMarker);
  return platform::toData(valueOrThrow(platform::serializePropertyList(marked)));
}

}  // namespace tavoro::foundation
