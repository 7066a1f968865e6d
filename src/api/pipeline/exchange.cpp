#include "api/pipeline/exchange.h"

#include "api/service_bundle.h"
#include "foundation/dates.h"
#include "foundation/decapitalising_decoder.h"
#include "platform/bundle/bundle.h"
#include "transport/user_agent.h"

namespace tavoro::api {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using transport::SessionRequest;

std::string defaultAppVersion() {
  return "iOS_" + majorVersion(platform::Bundle::main());
}

void setApplicationHeaders(SessionRequest& request, APIServiceDelegate* delegate) {
  const auto set = [&](std::string_view name, std::string (APIServiceDelegate::*ask)(), auto fallback) {
    std::string value = delegate != nullptr ? (delegate->*ask)() : "";
    request.setValue(name, value.empty() ? fallback() : std::move(value));
  };
  request.setValue("Accept", "application/vnd.tavorocourier.v1+json");
  set("x-qx-appversion", &APIServiceDelegate::appVersion, defaultAppVersion);
  set("x-qx-locale", &APIServiceDelegate::locale, [] { return "en_US"; });
  set("User-Agent", &APIServiceDelegate::userAgent,
      [] { return transport::UserAgent::default_().ua.value_or("Unknown"); });
}

void forwardServerTime(const ServiceState& service, const transport::HTTPURLResponse* response) {
  const auto delegate = service.serviceDelegate.value().lock();
  if (!delegate || response == nullptr) return;
  const auto date =
      foundation::DateParser::parse(transport::headerValue(response->headers, "Date").value_or(""));
  if (date) delegate->updateServerTime(static_cast<std::int64_t>(date->time_since_epoch().count()));
}

}  // namespace

Destination Destination::ofPath(const transport::DoHInterface& doh, const std::string& path) {
  const std::string url = doh.getCurrentlyUsedHostUrl() + path;
  // Any other beginning, such as "@" or ".", could make the path name a host.
  if (!path.starts_with('/')) return ofURL(doh, url);
  return {url, doh.getUrlHeaders(url), true};
}

Destination Destination::ofURL(const transport::DoHInterface& doh, const std::string& url) {
  return {url, doh.getUrlHeaders(url), doh.isOwnHost(url)};
}

SessionRequest buildSessionRequest(const ServiceState& service, const Destination& destination,
                                   const Call& call) {
  const auto doh = service.doh.value();
  const auto delegate = service.serviceDelegate.value().lock();
  const platform::Duration timeout =
      call.nonDefaultTimeout.value_or(doh->status() == transport::DoHStatus::off ? 60s : 30s);
  SessionRequest request =
      service.session->generate(call.method, destination.url, call.parameters, timeout, call.retryPolicy);

  // A later header replaces an earlier one of the same name.
  for (const auto& [name, value] : destination.routingHeaders) request.setValue(name, value);
  if (delegate) {
    for (const auto& [name, value] : delegate->additionalHeaders()) request.setValue(name, value);
  }
  if (const auto token = doh->getProxyToken(); token && destination.isOwnHost) {
    request.setValue("x-plinth-secret", *token);
  }
  for (const auto& header : call.headers.items()) {
    request.setValue(header.key(), transport::textOf(header.value()));
  }
  if (const auto& credential = call.customAuthCredential; credential && destination.isOwnHost) {
    if (!credential->accessToken.empty())
      request.setValue("Authorization", "Bearer " + credential->accessToken);
    if (!credential->sessionID.empty()) request.setValue("x-qx-uid", credential->sessionID);
  }
  setApplicationHeaders(request, delegate.get());
  return request;
}

Answer readAnswer(const ServiceState& service, const transport::SessionAnswer& answer,
                  const BodyDecoder& decoder) {
  forwardServerTime(service, transport::responseOf(answer.task));
  const auto decode = [&](std::string_view body) {
    decoder(foundation::decapitalisingFirstLetter(), body);
    return json();
  };
  transport::SessionResult<json> read = decoder ? answer.decoded(decode) : answer.jsonDictionary();
  if (!read) return {answer.task, failure(read.error().underlyingError())};
  return {answer.task, Result<json>(std::in_place, std::move(*read))};
}

}  // namespace tavoro::api
