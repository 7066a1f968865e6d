#include "transport/session_request.h"

#include <mutex>

#include "platform/coding/json_text.h"
#include "platform/url/url.h"
#include "transport/request.h"
#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::percentEncoded;

// A list becomes "key[]=a&key[]=b", an object "key[member]=a", and a Boolean 1 or 0.
void appendToQuery(std::string& query, const std::string& key, const ordered_json& value) {
  if (value.is_structured()) {
    for (const auto& item : value.items())
      appendToQuery(query, key + "[" + (value.is_object() ? item.key() : "") + "]", item.value());
  } else if (!value.is_null()) {
    if (!query.empty()) query += '&';
    query += percentEncoded(key) + '=' +
             percentEncoded(value.is_boolean() ? (value.get<bool>() ? "1" : "0") : textOf(json(value)));
  }
}

std::string withQuery(const std::string& url, const ordered_json& parameters) {
  if (!parameters.is_object()) throw urlError(URLError::badURL, "a query's parameters must be an object");
  std::string query;
  for (const auto& item : parameters.items()) appendToQuery(query, item.key(), item.value());
  if (query.empty()) return url;
  const std::string base = url.substr(0, url.find('#'));
  return base + (base.contains('?') ? '&' : '?') + query;
}

}  // namespace

struct SessionRequest::Record {
  std::mutex mutex;
  std::optional<std::string> tlsFailure;
};

SessionRequest::SessionRequest(HTTPMethod method, const std::string& urlString,
                               const ordered_json& parameters, platform::Duration timeout,
                               RetryMode retryPolicy)
    : request_{.method = method, .url = urlString, .timeout = timeout},
      origin_(valueOrThrow(Origin::of(urlString))),
      retryPolicy_(retryPolicy),
      record_(std::make_shared<Record>()) {
  if (parameters.is_null()) return;
  if (method == HTTPMethod::get) {
    request_.url = withQuery(urlString, parameters);
  } else {
    request_.body = platform::dumpOrderedJSON(parameters);
    setValue("Content-Type", "application/json");
  }
}

void SessionRequest::setValue(std::string_view header, std::string value) {
  std::string name(header);
  request_.headers.erase(name);
  request_.headers.emplace(std::move(name), std::move(value));
  if (!proxiedHost_) proxiedHost_ = headerValue(request_.headers, dohHostHeader);
}

std::optional<std::string> SessionRequest::tlsFailure() const {
  const std::lock_guard lock(record_->mutex);
  return record_->tlsFailure;
}

void SessionRequest::recordTLSFailure(std::string message) const {
  const std::lock_guard lock(record_->mutex);
  record_->tlsFailure = std::move(message);
}

}  // namespace tavoro::transport
