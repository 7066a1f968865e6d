#include "transport/url_error.h"

#include <utility>

namespace tavoro::transport {
namespace {

constexpr std::string_view mayHaveTakenEffectKey = "mayHaveTakenEffect";

std::string_view describe(URLError error) {
  using enum URLError;
  // clang-format off
  switch (error) {
    case cancelled:                  return "The request was cancelled";
    case badURL:                     return "The URL is malformed";
    case timedOut:                   return "The request timed out";
    case unsupportedURL:             return "Only HTTPS URLs are supported";
    case cannotFindHost:             return "The server could not be found";
    case cannotConnectToHost:        return "Could not connect to the server";
    case networkConnectionLost:      return "The network connection was lost";
    case notConnectedToInternet:     return "There is no connection to the internet";
    case badServerResponse:          return "The server gave a bad answer";
    case fileDoesNotExist:           return "The file could not be read";
    case secureConnectionFailed:     return "A secure connection could not be made";
    case serverCertificateUntrusted: return "The server's certificate is not trusted";
    case cannotWriteToFile:          return "The file could not be written";
    case unknown:                    break;
  }
  // clang-format on
  return "The request failed";
}

}  // namespace

Error toError(URLError error) {
  return urlError(error, {});
}

Error urlError(URLError error, std::string_view detail, bool isSafeToRepeat) {
  std::string text(describe(error));
  if (!detail.empty()) text.append(": ").append(detail);
  Error::UserInfo userInfo;
  if (!isSafeToRepeat) userInfo.emplace(mayHaveTakenEffectKey, true);
  return {urlErrorDomain, std::to_underlying(error), std::move(text), std::move(userInfo)};
}

bool isSafeToRepeat(const Error& error) {
  return !error.userInfo().contains(mayHaveTakenEffectKey);
}

}  // namespace tavoro::transport
