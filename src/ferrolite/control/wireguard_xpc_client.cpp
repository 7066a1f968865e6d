/*
 * Fetches the tunnel's interface name from another process over XPC and folds whatever goes wrong
 * into the few errors that callers tell apart. Cancellation passes through unchanged, a reply
 * without a name becomes `vpnInterfaceNotFound`, and other failures are logged in detail before
 * they become `xpcConnectionError`.
 */
#include "ferrolite/control/wireguard_xpc_client.h"

#include "ferrolite/control/ferrolite_error.h"
#include "ferrolite/control/ipc_helper.h"
#include "ferrolite/control/log.h"
#include "ferrolite/control/provider_communication.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::ferrolite {
namespace {

Task<std::string> askNewClient() {
  // Lives in the coroutine's frame, so the connection outlasts the awaited reply and is released
  // with the frame.
  WireguardXPCClient client;
  co_return co_await client.getInterfaceName();
}

}  // namespace

WireguardXPCClient::WireguardXPCClient()
    : connection_(IPCHelper::tunnelMachServiceName(),
                  {.invalidated = [] { log.debug("XPC connection invalidated"); },
                   .interrupted = [] { log.debug("XPC connection interrupted"); }}) {}

Task<std::string> WireguardXPCClient::getInterfaceName() {
  ProviderCommunicationProxy tunnel(connection_);
  const Result<std::optional<std::string>> reply = co_await platform::resultOf(tunnel.getInterfaceName());
  if (reply && *reply) co_return **reply;
  if (reply) throw Error(FerroliteError::vpnInterfaceNotFound);

  const Error& error = reply.error();
  // Tested first, so that a caller who gave up isn't told, or the log with it, that the connection
  // failed.
  if (error.is(platform::CancellationError{})) throw Error(error);
  if (error.is(platform::XPCError::unsupportedMethod)) {
    log.error("Failed to get XPC service proxy");
  } else {
    log.error("XPC proxy error: {}", error.localizedDescription());
  }
  throw Error(FerroliteError::xpcConnectionError);
}

TunnelInterfaceNameKey::Value TunnelInterfaceNameKey::liveValue() {
  return askNewClient;
}

}  // namespace tavoro::ferrolite
