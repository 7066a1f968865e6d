#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/time.h"

namespace tavoro::transport {

enum class HTTPMethod { delete_, get, post, put };

/// The method in lower case, as log texts show it.
std::string_view description(HTTPMethod method);

/// The HTTP statuses that a route can accept as success.
enum class SuccessStatusCode {
  ok = 200,
  created = 201,
  accepted = 202,
  nonAuthoritativeInformation = 203,
  noContent = 204,
  resetContent = 205,
  partialContent = 206,
  multiStatus = 207,
  alreadyReported = 208,
  imUsed = 226,
};

/// For the names of headers and hosts, which no locale may change.
constexpr char lowercased(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view left, std::string_view right) const;
};

/// As in HTTP itself, two names that differ only in case are one header.
using HTTPHeaders = std::map<std::string, std::string, CaseInsensitiveLess>;

/// Tells a proxy of alternative routing which host the request is for.
inline constexpr std::string_view dohHostHeader = "x-qx-doh-host";

std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name);

struct URLRequest {
  HTTPMethod method = HTTPMethod::get;
  std::string url;
  HTTPHeaders headers;
  std::string body;
  platform::Duration timeout = std::chrono::seconds(60);
};

struct HTTPURLResponse {
  std::string url;
  int statusCode = 0;
  /// The values of a repeated header are joined by commas.
  HTTPHeaders headers;
  /// The "Set-Cookie" values, which cannot be joined and are not among `headers`.
  std::vector<std::string> setCookies;

  bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

}  // namespace tavoro::transport
