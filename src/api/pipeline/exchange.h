#pragma once

#include <string>

#include "api/pipeline/service_state.h"

// The two ends of one attempt, which requests, uploads and downloads share.
namespace tavoro::api {

struct Destination {
  /// `path` on the host that is in use now.
  static Destination ofPath(const transport::DoHInterface& doh, const std::string& path);
  static Destination ofURL(const transport::DoHInterface& doh, const std::string& url);

  std::string url;
  transport::HTTPHeaders routingHeaders;
  /// Whether it may see the credential and the proxy token.
  bool isOwnHost = false;
};

/// The request for `call`, with its time-out and the standard headers. Throws when it can't be made.
transport::SessionRequest buildSessionRequest(const ServiceState& service, const Destination& destination,
                                              const Call& call);

/// Tells the service delegate the server's time, and reads the body with `decoder` or else as a dictionary.
Answer readAnswer(const ServiceState& service, const transport::SessionAnswer& answer,
                  const BodyDecoder& decoder);

}  // namespace tavoro::api
