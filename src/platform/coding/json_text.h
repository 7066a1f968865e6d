#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/system/data.h"

namespace tavoro::platform {

/// Copying, comparing and writing a JSON value all recurse, so a deeper one could overflow the stack.
inline constexpr int maximumJSONDepth = 256;

/// The only way to read JSON from outside. Throws a `dataCorrupted` `DecodingError` for bad syntax, invalid
/// UTF-8, a number beyond a double or too deep a nesting. An integer beyond 64 bits becomes a double.
nlohmann::json parseJSON(std::string_view text);
nlohmann::json parseJSON(const Data& data);

enum class JSONFormatting { compact, prettyPrinted };

/// With sorted keys. Never fails: bytes that are not UTF-8 become U+FFFD.
std::string dumpJSON(const nlohmann::json& value, JSONFormatting formatting = JSONFormatting::compact);
/// The same, with each object's members in the order of the value.
std::string dumpOrderedJSON(const nlohmann::ordered_json& value,
                            JSONFormatting formatting = JSONFormatting::compact);

}  // namespace tavoro::platform
