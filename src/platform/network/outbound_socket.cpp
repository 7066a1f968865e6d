#include "platform/network/outbound_socket.h"

#include <cerrno>
#include <tuple>

#include <linux/rtnetlink.h>
#include <net/if.h>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/marks.h"
#include "platform/network/socket_address.h"
#include "platform/network/stream_socket.h"

namespace tavoro::platform {
namespace {

constexpr int datagramBufferSize = 1024 * 1024;

/// IPv4 sends a bound socket's packets into a tunnel without any route; IPv6 needs one. It goes with the
/// device.
void addRouteInto(const NWInterface& tunnel) {
  const std::uint32_t index = ::if_nametoindex(tunnel.name.c_str());
  const rtmsg route{.rtm_family = AF_INET6, .rtm_protocol = RTPROT_STATIC, .rtm_type = RTN_UNICAST};
  std::ignore = NetlinkSocket(NETLINK_ROUTE)
                    .perform(NetlinkRequest(RTM_NEWROUTE, NLM_F_CREATE, route)
                                 .add(RTA_TABLE, tunnelTable)
                                 .add(RTA_OIF, index));
}

void bindAndConnect(int socket, const NWEndpoint& endpoint, const std::optional<NWInterface>& interface) {
  if (interface) {
    checkSystemCall(
        ::setsockopt(socket, SOL_SOCKET, SO_BINDTODEVICE, interface->name.data(), interface->name.size()),
        interface->name);
  }
  const SocketAddress address(endpoint);
  int result = ::connect(socket, &address.generic, address.size);
  if (result < 0 && errno == ENETUNREACH && endpoint.isIPv6() && interface &&
      interface->type == NWInterface::InterfaceType::other) {
    addRouteInto(*interface);
    result = ::connect(socket, &address.generic, address.size);
  }
  if (result < 0 && errno != EINPROGRESS) throw Error::posix(errno);
}

}  // namespace

WatchedDescriptor openOutboundSocket(const NWEndpoint& endpoint, const NWParameters& parameters) {
  const bool isStream = parameters.protocol == TransportProtocol::tcp;
  const int type = (isStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
  FileDescriptor socket(checkSystemCall(::socket(endpoint.isIPv6() ? AF_INET6 : AF_INET, type, 0), {}));
  // A process that may not mark its packets may not intercept any either.
  setSocketOption(socket.get(), SOL_SOCKET, SO_MARK,
                  parameters.requiredInterface ? Mark::bound : Mark::relay);
  if (isStream) {
    StreamSocket::configure(socket.get());
  } else {
    setSocketOption(socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, datagramBufferSize);
  }
  bindAndConnect(socket.get(), endpoint, parameters.requiredInterface);
  // Set first, it would let the kernel pick a port that another socket of ours has, which then loses its
  // answers.
  if (parameters.allowLocalEndpointReuse) setSocketOption(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1);
  return WatchedDescriptor(std::move(socket));
}

void reconnectOutboundSocket(int socket, const NWEndpoint& endpoint, const NWParameters& parameters) {
  // Only a disconnected socket chooses its source address again.
  disconnect(socket);
  bindAndConnect(socket, endpoint, parameters.requiredInterface);
}

}  // namespace tavoro::platform
