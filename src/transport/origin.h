#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace tavoro::transport {

/// Where an HTTPS URL leads. It is read by the parser that also makes the connection, so that no URL can pass
/// for one host here and reach another.
struct Origin {
  /// In lower-case ASCII, without a final dot.
  std::string host;
  int port = 443;

  /// Fails with `badURL` or `unsupportedURL`.
  static Result<Origin> of(const std::string& url);

  auto operator<=>(const Origin&) const = default;
};

/// Whether `host` lies below `domain`.
bool isSubdomain(std::string_view host, std::string_view domain);

}  // namespace tavoro::transport
