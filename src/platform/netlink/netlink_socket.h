#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/error/error.h"
#include "platform/netlink/message.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// Questions and commands to one netlink family. The kernel answers inside the call, which blocks only while
/// it is changing what was asked about. Not for several threads at once.
class NetlinkSocket {
 public:
  using Reader = std::function<void(const nlmsghdr&)>;

  /// Throws.
  explicit NetlinkSocket(int family);

  /// Sends a command and gives the kernel's verdict on it.
  Result<> perform(NetlinkRequest request);

  /// Sends several messages at once, as nftables takes a transaction, and gives the kernel's first complaint
  /// about those that ask for an acknowledgement. It numbers them itself.
  Result<> performAll(std::span<char> messages);

  /// Hands each entry of a list to `read`. Fails with EAGAIN when the list changed meanwhile, so that entries
  /// may be missing.
  Result<> dump(NetlinkRequest request, const Reader& read);

  int descriptor() const { return socket_.get(); }

 private:
  Result<> exchange(NetlinkRequest& request, const Reader& read);

  FileDescriptor socket_;
  std::uint32_t sequence_ = 0;
  std::vector<char> buffer_;
};

/// A non-blocking socket of a netlink family that becomes readable when something changes in one of its
/// groups (`RTNLGRP_` for routing, `NFNLGRP_` for netfilter). Throws.
FileDescriptor subscribeToAnnouncements(int family, std::initializer_list<int> groups);

/// Throws away what such a socket holds, also after an overrun.
void discardAnnouncements(int socket);

}  // namespace tavoro::platform
