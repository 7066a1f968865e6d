/*
 * Reads the API's JSON answers into typed values and writes them back. A raw body goes through
 * parseDictionary first, and the object it yields goes to one of the two from functions, where
 * ErrorResponse builds on APIResponse. Typed members are read by member, which lets holds check a
 * value before converting it, so a wrong type ends as an absent value and not as an exception.
 */
#include "transport/api_response.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/coding/json_text.h"
#include "platform/error/error.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

template <class T>
bool holds(const json& value) {
  if constexpr (std::is_integral_v<T>) {
    // Unsigned values come first because is_number_integer is true for them too. A number of 2^63
    // would turn negative if read as int64; here it fails the range check and counts as absent.
    if (value.is_number_unsigned()) return std::in_range<T>(value.get<std::uint64_t>());
    return value.is_number_integer() && std::in_range<T>(value.get<std::int64_t>());
  } else if constexpr (std::is_same_v<T, Texts>) {
    // An empty array passes, so an empty "MissingScopes" still yields MissingScopesDetails.
    return value.is_array() && std::all_of(value.begin(), value.end(), holds<std::string>);
  } else {
    return value.is_string();
  }
}

template <class T>
std::optional<T> member(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !holds<T>(*found)) return std::nullopt;
  return found->get<T>();
}

APIResponseDetails readDetails(const json& details) {
  const auto token = member<std::string>(details, "HumanVerificationToken");
  const auto methods = member<Texts>(details, "HumanVerificationMethods");
  // The kind follows from the keys, and the first complete set wins. A token without methods falls
  // through to the next kind, while a missing title merely becomes empty.
  if (token && methods)
    return HumanVerificationDetails{*token, member<std::string>(details, "Title").value_or(""), *methods};

  const auto type = member<int>(details, "ChallengeType");
  const auto payload = member<std::string>(details, "ChallengePayload");
  if (type && payload) return DeviceVerificationDetails{*type, *payload};

  if (const auto scopes = member<Texts>(details, "MissingScopes")) return MissingScopesDetails{*scopes};
  return EmptyDetails{};
}

struct DetailsWriter {
  json operator()(const HumanVerificationDetails& details) const {
    return {{"HumanVerificationToken", details.token},
            {"Title", details.title},
            {"HumanVerificationMethods", details.methods}};
  }
  json operator()(const DeviceVerificationDetails& details) const {
    return {{"ChallengeType", details.type}, {"ChallengePayload", details.payload}};
  }
  json operator()(const MissingScopesDetails& details) const {
    return {{"MissingScopes", details.missingScopes}};
  }
  // An explicit object is needed here: from skips "Details" that are not an object, so a null
  // would read back as no details at all.
  json operator()(EmptyDetails) const { return json::object(); }
};

}  // namespace

APIResponse APIResponse::from(const json& dictionary) {
  APIResponse response{member<std::int64_t>(dictionary, "Code"), member<std::string>(dictionary, "Error")};
  const auto details = dictionary.find("Details");
  // Details that are absent or no object stay unset, which differs from EmptyDetails.
  if (details != dictionary.end() && details->is_object()) response.details = readDetails(*details);
  return response;
}

json APIResponse::serialized() const {
  json dictionary = json::object();
  if (code) dictionary["Code"] = *code;
  if (error) dictionary["Error"] = *error;
  if (details) dictionary["Details"] = std::visit(DetailsWriter(), *details);
  return dictionary;
}

std::optional<ErrorResponse> ErrorResponse::from(const json& dictionary) {
  const APIResponse response = APIResponse::from(dictionary);
  if (!response.code || !response.error) return std::nullopt;
  // The description is taken from the dictionary itself, since APIResponse does not keep it.
  return ErrorResponse{*response.code, *response.error, member<std::string>(dictionary, "ErrorDescription")};
}

std::optional<json> parseDictionary(std::string_view body) {
  if (body.empty()) return json::object();
  try {
    std::optional<json> parsed(std::in_place, platform::parseJSON(body));
    // Valid JSON of another kind, such as an array or a bare number, is refused like a syntax
    // error.
    if (!parsed->is_object()) parsed.reset();
    return parsed;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace tavoro::transport
