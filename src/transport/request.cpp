#include "transport/request.h"

#include "platform/coding/json_text.h"

namespace tavoro::transport {

using nlohmann::json;

json Request::calculatedParameters() const {
  if (!challengeProperties || challengeProperties->challenges.empty()) return parameters;
  json payload;
  for (const json& challenge : challengeProperties->challenges) {
    const std::string index = std::to_string(payload.size());
    payload[challengeProperties->productPrefix + "-ios-v4-challenge-" + index] = challenge;
  }
  json calculated = parameters.is_object() ? parameters : json::object();
  calculated["Payload"] = std::move(payload);
  return calculated;
}

std::string textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return platform::dumpJSON(value);
}

}  // namespace tavoro::transport
