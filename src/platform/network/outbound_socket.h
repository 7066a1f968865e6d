#pragma once

#include "platform/network/connection.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// A socket that interception leaves alone, connected or, for TCP, connecting. Throws.
WatchedDescriptor openOutboundSocket(const NWEndpoint& endpoint, const NWParameters& parameters);

/// Binds a UDP socket to its interface afresh, which may have been deleted and made again. Throws.
void reconnectOutboundSocket(int socket, const NWEndpoint& endpoint, const NWParameters& parameters);

}  // namespace tavoro::platform
