/*
 * Converts between JSON values and property list data for the typed defaults templates, which
 * catch the errors thrown here. Both directions pass the same null setting, so that a null written
 * by one is understood by the other.
 */
#include "foundation/coded_defaults.h"

#include <nlohmann/json.hpp>

#include "platform/property_list/property_list.h"

namespace tavoro::foundation {

using nlohmann::json;
using platform::PropertyListFormat;
using platform::PropertyListNulls;

std::shared_ptr<const json> detail::readCodedValue(const platform::Data& propertyList) {
  return std::make_shared<json>(
      valueOrThrow(platform::parsePropertyList(platform::asText(propertyList), PropertyListNulls::coded)));
}

platform::Data detail::writeCodedValue(const json& value) {
  return platform::toData(valueOrThrow(
      platform::serializePropertyList(value, PropertyListFormat::binary, PropertyListNulls::coded)));
}

}  // namespace tavoro::foundation
