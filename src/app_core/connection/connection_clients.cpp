/*
 * Gives tests a connection that is down and stays so: connecting and disconnecting end at once,
 * and both streams are finished from the start.
 */
#include "app_core/connection/connection_clients.h"

namespace tavoro::app_core {

ConnectToVPNKey::Value ConnectToVPNKey::testValue() {
  return [](domain::ConnectionSpec, std::optional<domain::ConnectionProtocol>,
            std::optional<domain::VPNTrigger>) -> Task<void> { co_return; };
}

DisconnectVPNKey::Value DisconnectVPNKey::testValue() {
  return [](domain::VPNTrigger) -> Task<void> { co_return; };
}

VPNConnectionStatusKey::Value VPNConnectionStatusKey::testValue() {
  // These values share no state, so a test that connects first still reads disconnected here.
  return []() -> Task<VPNConnectionStatus> { co_return connection_status::Disconnected(); };
}

VPNConnectionStatusPublisherKey::Value VPNConnectionStatusPublisherKey::testValue() {
  return VPNConnectionStatusStream::finished;
}

WatchAppStateChangesKey::Value WatchAppStateChangesKey::testValue() {
  return []() -> Task<VPNConnectionStatusStream> { co_return VPNConnectionStatusStream::finished(); };
}

}  // namespace tavoro::app_core
