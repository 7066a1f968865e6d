/*
 * Serves the interface name of an existing tunnel over XPC, to connections from this process only.
 */
#include "ferrolite/control/tunnel_stand_in.h"

#include <unistd.h>

#include "ferrolite/control/ipc_helper.h"
#include "ferrolite/control/provider_communication.h"

namespace tavoro::ferrolite {
namespace {

Task<std::optional<platform::XPCValue>> answer(std::string interfaceName, platform::XPCMessage request) {
  if (request.selector != ProviderCommunication::Selector::getInterfaceName) co_return std::nullopt;
  co_return interfaceName;
}

void serveOwnProcess(const std::string& interfaceName, platform::XPCPeer peer) {
  // A peer from another process is dropped without being resumed. The handler holds its own copy
  // of the name, and answer takes it by value, so a running call doesn't depend on the listener's
  // copy.
  if (peer.processIdentifier() == ::getpid()) std::move(peer).resume(std::bind_front(answer, interfaceName));
}

}  // namespace

TunnelStandIn::TunnelStandIn(std::string interfaceName)
    : listener_(IPCHelper::tunnelMachServiceName(),
                std::bind_front(serveOwnProcess, std::move(interfaceName))) {}

}  // namespace tavoro::ferrolite
