#include "transport/proxy_lookup.h"

#include <nlohmann/json.hpp>

#include "foundation/qx_log.h"
#include "platform/coding/json_text.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;

constexpr int txtRecordType = 16;

// Anything more, such as a path or a user, would change what the URLs built on it mean.
bool isHostAndPort(const std::string& text) {
  constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:";
  return text.find_first_not_of(allowed) == std::string::npos && Origin::of("https://" + text);
}

std::vector<std::string> proxiesIn(std::string_view body) {
  std::vector<std::string> proxies;
  const json answer = platform::parseJSON(body);
  if (answer.at("Status") != 0) return proxies;
  for (const json& record : answer.value("Answer", json::array())) {
    if (record.at("type") != txtRecordType) continue;
    auto domain = record.at("data").get<std::string>();
    std::erase(domain, '"');
    if (isHostAndPort(domain)) proxies.push_back("https://" + domain);
  }
  return proxies;
}

}  // namespace

void lookUpProxies(std::shared_ptr<Session> session, ServerConfig config,
                   std::function<void(std::vector<std::string>)> completion) {
  if (config.resolvers.empty()) return completion({});
  SessionRequest query(HTTPMethod::get, config.resolvers.front(),
                       {{"name", config.proxyLookupName}, {"type", "TXT"}}, config.timeout,
                       RetryMode::userInitiated);
  query.setValue("Accept", "application/dns-json");
  session->request(std::move(query), nullptr, [=](const SessionAnswer& answer) mutable {
    auto proxies = answer.decoded(proxiesIn);
    if (proxies && !proxies->empty()) return completion(std::move(*proxies));
    foundation::QXLog::error(
        "No proxy domains from " + config.resolvers.front() +
        (proxies ? "" : ": " + proxies.error().underlyingError().localizedDescription()));
    config.resolvers.erase(config.resolvers.begin());
    lookUpProxies(session, config, completion);
  });
}

}  // namespace tavoro::transport
