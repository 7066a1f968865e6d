#include "transport/session.h"

#include <nlohmann/json.hpp>

#include "transport/api_response.h"

namespace tavoro::transport {
namespace {

using Kind = SessionResponseError::Kind;

SessionResponseError unusableBody(Kind kind, const SessionAnswer& answer, std::optional<Error> cause) {
  SessionResponseError error{.kind = kind, .body = *answer.body, .cause = std::move(cause)};
  if (const HTTPURLResponse* response = responseOf(answer.task)) error.response = *response;
  return error;
}

}  // namespace

SessionResult<nlohmann::json> SessionAnswer::jsonDictionary() const {
  if (!body) return std::unexpected(body.error());
  std::optional<nlohmann::json> dictionary = parseDictionary(*body);
  if (!dictionary) return std::unexpected(unusableBody(Kind::responseBodyIsNotAJSONDictionary, *this, {}));
  return SessionResult<nlohmann::json>(std::in_place, std::move(*dictionary));
}

bool SessionAnswer::isSuccess() const {
  const HTTPURLResponse* response = responseOf(task);
  return response != nullptr && response->isSuccess();
}

SessionResponseError SessionAnswer::notDecodable(std::optional<Error> cause) const {
  return unusableBody(Kind::responseBodyIsNotADecodableObject, *this, std::move(cause));
}

}  // namespace tavoro::transport
