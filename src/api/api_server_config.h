#pragma once

#include <string>

namespace tavoro::api {

/// An application's own description of a server.
struct APIServerConfig {
  std::string hostUrl() const { return scheme + "://" + host; }

  std::string host;
  std::string scheme;
};

}  // namespace tavoro::api
