#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "transport/http.h"
#include "transport/origin.h"
#include "transport/retry_policy.h"

namespace tavoro::transport {

/// A request on its way into a session. Copies share what the session records about it.
class SessionRequest {
 public:
  /// The parameters (null for none) go, in their own order, in the query of a GET and as a JSON body
  /// otherwise. Throws for a URL that is malformed or not HTTPS, and for parameters that have no such form.
  SessionRequest(HTTPMethod method, const std::string& urlString, const nlohmann::ordered_json& parameters,
                 platform::Duration timeout, RetryMode retryPolicy);

  /// Replaces an earlier value. A request with a line break in a header fails when it is sent.
  void setValue(std::string_view header, std::string value);

  const URLRequest& request() const { return request_; }
  const Origin& origin() const { return origin_; }
  RetryMode retryPolicy() const { return retryPolicy_; }

  /// The host that a proxy stands in for: the first value of `dohHostHeader`, so that a caller who replaces
  /// that header does not lift the pins.
  const std::optional<std::string>& proxiedHost() const { return proxiedHost_; }

  std::optional<std::string> tlsFailure() const;
  void recordTLSFailure(std::string message) const;

 private:
  struct Record;

  URLRequest request_;
  Origin origin_;
  RetryMode retryPolicy_;
  std::optional<std::string> proxiedHost_;
  std::shared_ptr<Record> record_;
};

}  // namespace tavoro::transport
