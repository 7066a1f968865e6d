#pragma once

#include <string>

#include "platform/xpc/listener.h"

namespace tavoro::ferrolite {

/// Answers `getInterfaceName:` under the tunnel extension's service name, for a tunnel that something else
/// has set up. It serves this process alone.
class TunnelStandIn {
 public:
  /// Throws `XPCError::serviceInUse` when that name is served already.
  explicit TunnelStandIn(std::string interfaceName);

 private:
  platform::XPCListener listener_;
};

}  // namespace tavoro::ferrolite
