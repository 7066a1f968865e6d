/*
 * Turns JSON text into nlohmann values and such values back into text. Text is scanned for zero
 * bytes and for its nesting before the parser sees it, and a refusal by a scan or by the parser
 * leaves through one helper as a `DecodingError`. Both writers share one template.
 */
#include "platform/coding/json_text.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "platform/coding/decoding_error.h"

namespace tavoro::platform {
namespace {

[[noreturn]] void refuse(std::string_view reason) {
  throw Error(
      DecodingError{.debugDescription = fmt::format("The given data was not valid JSON: {}.", reason)});
}

// Counts open brackets outside strings without recursing, and stops once the limit is passed: 256
// nested arrays pass, the 257th bracket does not. Unbalanced brackets are left to the parser.
bool isTooDeep(std::string_view text) {
  std::ptrdiff_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && depth <= maximumJSONDepth; ++i) {
    const char character = text[i];
    if (character == '"') {
      inString = !inString;
    } else if (inString) {
      // Skips the escaped character, so that the quote in `\"` does not end the string.
      if (character == '\\') ++i;
    } else if (character == '[' || character == '{') {
      ++depth;
    } else if (character == ']' || character == '}') {
      --depth;
    }
  }
  return depth > maximumJSONDepth;
}

}  // namespace

nlohmann::json parseJSON(std::string_view text) {
  // The parser would take a zero byte for the end of the text.
  if (text.contains('\0')) refuse("it holds a zero byte");
  if (isTooDeep(text)) refuse("it is nested too deeply");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser's own message quotes the input.
    refuse(fmt::format("unexpected input at byte {}", error.byte));
  } catch (const nlohmann::json::out_of_range&) {
    // For example 1e999, which no double can hold.
    refuse("a number is out of range");
  }
}

nlohmann::json parseJSON(const Data& data) {
  return parseJSON(asText(data));
}

namespace {

template <class JSON>
std::string textOf(const JSON& value, JSONFormatting formatting) {
  // An indent of -1 asks for a single line; 0 would still break lines.
  const int indent = formatting == JSONFormatting::prettyPrinted ? 2 : -1;
  return value.dump(indent, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace

std::string dumpJSON(const nlohmann::json& value, JSONFormatting formatting) {
  return textOf(value, formatting);
}

std::string dumpOrderedJSON(const nlohmann::ordered_json& value, JSONFormatting formatting) {
  return textOf(value, formatting);
}

}  // namespace tavoro::platform
