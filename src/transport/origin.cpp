#include "transport/origin.h"

#include <algorithm>

#include "transport/curl/handles.h"
#include "transport/http.h"
#include "transport/url_error.h"

namespace tavoro::transport {
Result<Origin> Origin::of(const std::string& url) {
  const curl::URL parsed(curl_url());
  if (url.contains('\0') ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return failure(URLError::badURL);
  if (curl::partOf(parsed, CURLUPART_SCHEME) != "https") return failure(URLError::unsupportedURL);

  std::string host = curl::partOf(parsed, CURLUPART_HOST, CURLU_PUNYCODE);
  if (host.ends_with('.')) host.pop_back();
  if (host.empty()) return failure(URLError::badURL);
  std::ranges::transform(host, host.begin(), lowercased);
  return Origin{std::move(host), std::stoi(curl::partOf(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT))};
}

bool isSubdomain(std::string_view host, std::string_view domain) {
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace tavoro::transport
