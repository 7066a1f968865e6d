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

/// Reads either format. Whatever it gives can be written again.
Result<nlohmann::json> parsePropertyList(std::string_view bytes);

/// Fails for what a property list can't hold: null, an integer beyond 63 bits, and a text that is not UTF-8
/// or holds a NUL.
Result<std::string> serializePropertyList(const nlohmann::json& value,
                                          PropertyListFormat format = PropertyListFormat::binary);

}  // namespace tavoro::platform
