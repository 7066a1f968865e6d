#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/network/endpoint.h"

namespace tavoro::platform {

/// An endpoint as the socket calls take and fill it.
struct SocketAddress {
  SocketAddress() = default;
  explicit SocketAddress(const NWEndpoint& endpoint);

  NWEndpoint endpoint() const;
  int family() const { return generic.sa_family; }

  union {
    sockaddr_in6 v6{};
    sockaddr_in v4;
    sockaddr generic;
  };
  socklen_t size = sizeof v6;
};

/// Parts a socket from its peer, and leaves it open. A TCP peer sees a reset.
void disconnect(int socket);

template <class Value>
int setSocketOption(int socket, int level, int name, const Value& value) {
  return ::setsockopt(socket, level, name, &value, sizeof value);
}

}  // namespace tavoro::platform
