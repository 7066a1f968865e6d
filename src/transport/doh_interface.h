#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/completion_block_executor.h"
#include "platform/error/error.h"
#include "transport/http.h"

namespace tavoro::transport {

class HTTPCookieStorage;

enum class DoHStatus {
  /// Proxies are used when the API host fails.
  on,
  off,
  /// Proxies are looked up at once and used as soon as one is known.
  forceAlternativeRouting,
  /// On or off, as the deployment's `enableDoh` says.
  auto_,
};

/// Alternative routing as the API service sees it. Safe from any thread.
class DoHInterface {
 public:
  virtual ~DoHInterface() = default;

  /// What goes before a route's path now: the API host, or the proxy that stands in for it.
  virtual std::string getCurrentlyUsedHostUrl() const = 0;

  /// The headers that a request to `url` needs: some for a proxy, none for any other host. They go by the URL
  /// because the current host can change at any moment, and a proxy is pinned through them.
  virtual HTTPHeaders getUrlHeaders(const std::string& url) const = 0;
  HTTPHeaders getCurrentlyUsedUrlHeaders() const { return getUrlHeaders(getCurrentlyUsedHostUrl()); }

  virtual std::string getSignUpString() const = 0;
  virtual std::optional<std::string> getProxyToken() const = 0;
  virtual DoHStatus status() const = 0;

  /// Whether `url` leads to one of the deployment's hosts or to the current proxy, by scheme, host and port.
  /// Only those may be sent a session's tokens.
  virtual bool isOwnHost(const std::string& url) const = 0;

  /// From now on the proxies' cookies in `storage` follow the API host's.
  virtual void setUpCookieSynchronization(std::shared_ptr<HTTPCookieStorage> storage) = 0;

  /// Whether the API looks blocked or unreachable: a time-out, no such host, no connection, or a TLS failure.
  virtual bool errorIndicatesDoHSolvableProblem(const std::optional<Error>& error) const = 0;

  /// Takes the outcome of every call to the URL `host`; `response` may be null. Calls `completion` once, with
  /// true when the call should be sent again because there is now a host that it has not tried.
  virtual void handleErrorResolvingProxyDomainAndSynchronizingCookiesIfNeeded(
      const std::string& host, const HTTPHeaders& requestHeaders, const std::optional<std::string>& sessionId,
      const HTTPURLResponse* response, const std::optional<Error>& error,
      foundation::CompletionBlockExecutor callCompletionBlockUsing, std::function<void(bool)> completion) = 0;
};

}  // namespace tavoro::transport
