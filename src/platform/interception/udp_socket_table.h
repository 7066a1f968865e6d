#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/interception/packet.h"
#include "platform/netlink/netlink_socket.h"

namespace tavoro::platform {

/// The machine's open UDP sockets, from sock_diag.
class UDPSocketTable {
 public:
  struct Socket {
    std::uint64_t cookie = 0;
    std::uint32_t inode = 0;
  };

  /// Throws when the kernel can't list them.
  UDPSocketTable();

  /// The sockets that can have sent a datagram of `tuple`: more than one only where they share a port.
  std::vector<Socket> sendersOf(const FlowTuple& tuple);

  /// Nothing when the list could not be had.
  std::optional<std::vector<Socket>> all();

 private:
  Result<> list(int family, std::uint16_t port, const NetlinkSocket::Reader& read);

  NetlinkSocket diagnostics_{NETLINK_SOCK_DIAG};
};

}  // namespace tavoro::platform
