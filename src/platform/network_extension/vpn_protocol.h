#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace tavoro::platform {

/// The configuration that the system keeps for a provider.
struct NEVPNProtocol {
  virtual ~NEVPNProtocol() = default;
};

struct NETunnelProviderProtocol : NEVPNProtocol {
  /// A JSON object, or null for none. Replaced as a whole, never changed in place.
  std::shared_ptr<const nlohmann::json> providerConfiguration;
};

}  // namespace tavoro::platform
