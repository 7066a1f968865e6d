#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app_core/clients/dependency_client.h"
#include "app_core/connection/vpn_connection_status.h"
#include "domain/connection_intent.h"
#include "domain/user_initiated_vpn_change.h"
#include "platform/runtime/async_stream.h"

// How features start, stop and follow the connection. The application registers the live values.
namespace tavoro::app_core {

using ConnectToVPN = std::function<Task<void>(
    domain::ConnectionSpec, std::optional<domain::ConnectionProtocol>, std::optional<domain::VPNTrigger>)>;
using VPNConnectionStatusStream = platform::AsyncStream<VPNConnectionStatus>;

struct ConnectToVPNKey : DependencyClient<ConnectToVPNKey, ConnectToVPN> {
  static Value testValue();
};

struct DisconnectVPNKey : DependencyClient<DisconnectVPNKey, std::function<Task<void>(domain::VPNTrigger)>> {
  static Value testValue();
};

/// The current status.
struct VPNConnectionStatusKey
    : DependencyClient<VPNConnectionStatusKey, std::function<Task<VPNConnectionStatus>()>> {
  static Value testValue();
};

/// The updates of the status.
struct VPNConnectionStatusPublisherKey
    : DependencyClient<VPNConnectionStatusPublisherKey, std::function<VPNConnectionStatusStream()>> {
  static Value testValue();
};

/// The status at each change of the application's state.
struct WatchAppStateChangesKey
    : DependencyClient<WatchAppStateChangesKey, std::function<Task<VPNConnectionStatusStream>()>> {
  static Value testValue();
};

/// The stored intent. Both endpoints may throw; one that is not supplied is reported as unimplemented.
struct ConnectionIntentStorage : DependencyClient<ConnectionIntentStorage> {
  static constexpr std::string_view storageKey = "ServerConnectionIntent";

  std::function<domain::ServerConnectionIntent()> getConnectionIntent =
      []() -> domain::ServerConnectionIntent {
    failAsUnimplemented("ConnectionIntentStorage", "getConnectionIntent");
  };
  std::function<void(const domain::ServerConnectionIntent&)> set = [](const domain::ServerConnectionIntent&) {
    failAsUnimplemented("ConnectionIntentStorage", "set");
  };

  static ConnectionIntentStorage testValue() { return {}; }
};

}  // namespace tavoro::app_core
