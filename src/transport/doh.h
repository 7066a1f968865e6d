#pragma once

#include <memory>

#include "transport/doh_interface.h"
#include "transport/server_config.h"

namespace tavoro::transport {

class PinningValidator;

/// Alternative routing for one deployment. When the API host looks blocked, it asks the resolvers for proxy
/// domains and tries each of them once.
class DoH : public DoHInterface {
 public:
  /// Starts with the status `auto`. Throws when a host or a resolver is not an HTTPS URL. `pinning`
  /// applies to the resolvers.
  static std::shared_ptr<DoH> make(ServerConfig config, std::shared_ptr<const PinningValidator> pinning = {});

  virtual const ServerConfig& config() const = 0;
  virtual void setStatus(DoHStatus status) = 0;
};

}  // namespace tavoro::transport
