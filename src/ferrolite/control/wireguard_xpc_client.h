#pragma once

#include <functional>
#include <string>

#include "platform/runtime/task.h"
#include "platform/xpc/connection.h"

namespace tavoro::ferrolite {

/// Asks the tunnel extension, a separate process, about its tunnel. For one task at a time.
class WireguardXPCClient {
 public:
  /// Stops the process when the Info.plist has no `TeamIdentifierPrefix`.
  WireguardXPCClient();

  /// Throws `FerroliteError::xpcConnectionError` when the service can't be reached, `vpnInterfaceNotFound`
  /// when it has no name to give, and `CancellationError`. It has no time limit of its own.
  Task<std::string> getInterfaceName();

 private:
  platform::XPCConnection connection_;
};

/// Learns the name of the tunnel's interface. Live, each call makes a `WireguardXPCClient`, asks it once and
/// releases it.
struct TunnelInterfaceNameKey {
  using Value = std::function<Task<std::string>()>;
  static Value liveValue();
};

}  // namespace tavoro::ferrolite
