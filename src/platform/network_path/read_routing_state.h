#pragma once

#include "platform/netlink/netlink_socket.h"
#include "platform/network_path/routing_state.h"

namespace tavoro::platform {

/// Asks a NETLINK_ROUTE socket. Fails with EAGAIN when the state changed meanwhile.
Result<RoutingState> readRoutingState(NetlinkSocket& kernel);

}  // namespace tavoro::platform
