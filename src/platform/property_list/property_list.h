#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/error/error.h"

// Property lists, held as JSON values. Data is a binary value, and a date reads as its seconds since 1970.
namespace tavoro::platform {

enum class PropertyListFormat { binary, xml };

enum class PropertyListError { corrupt, invalidValue };
Error toError(PropertyListError error);

/// What stands for null, which a property list lacks.
enum class PropertyListNulls {
  none,
  /// As in coded values: the UID 0, a type that only keyed archives write otherwise, so that no value can
  /// take its form. Coded values written before stood for null with the text "$null", which still reads as
  /// null; that text itself is written as the UID 1. Only the binary format keeps UIDs.
  coded,
};

/// Reads either format. Whatever it gives can be written again with the same `nulls`.
Result<nlohmann::json> parsePropertyList(std::string_view bytes,
                                         PropertyListNulls nulls = PropertyListNulls::none);

/// Fails for what a property list can't hold: null (unless `nulls` gives it a form), an integer beyond 63
/// bits, and a text that is not UTF-8 or holds a NUL.
Result<std::string> serializePropertyList(const nlohmann::json& value,
                                          PropertyListFormat format = PropertyListFormat::binary,
                                          PropertyListNulls nulls = PropertyListNulls::none);

}  // namespace tavoro::platform
