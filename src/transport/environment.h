#pragma once

#include <memory>
#include <vector>

#include "transport/doh.h"
#include "transport/pinning.h"
#include "transport/server_config.h"

namespace tavoro::transport {

/// A deployment of the API. Copies share its alternative routing, and so the proxy that it has found.
class Environment {
 public:
  /// Throws for a malformed URL or pin.
  explicit Environment(ServerConfig config = {}, std::vector<PinnedDomain> pins = {})
      : pinning_(std::make_shared<const PinningValidator>(std::move(pins))),
        doh_(DoH::make(std::move(config), pinning_)) {}

  const std::shared_ptr<DoH>& doh() const { return doh_; }
  const std::shared_ptr<const PinningValidator>& pinning() const { return pinning_; }

 private:
  std::shared_ptr<const PinningValidator> pinning_;
  std::shared_ptr<DoH> doh_;
};

}  // namespace tavoro::transport
