#include "transport/request.h"

#include "platform/coding/json_text.h"

namespace tavoro::transport {

using nlohmann::json;
using nlohmann::ordered_json;

ordered_json Request::calculatedParameters() const {
  if (!challengeProperties || challengeProperties->challenges.empty()) return parameters;
  ordered_json payload;
  for (const json& challenge : challengeProperties->challenges) {
    const std::string index = std::to_string(payload.size());
    payload[challengeProperties->productPrefix + "-ios-v4-challenge-" + index] = challenge;
  }
  ordered_json calculated = parameters.is_object() ? ordered_json(parameters) : ordered_json::object();
  calculated["Payload"] = std::move(payload);
  return calculated;
}

std::string textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return platform::dumpJSON(value);
}

}  // namespace tavoro::transport
