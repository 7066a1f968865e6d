#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/network_path/routing_state.h"
#include "platform/system/file_descriptor.h"

struct nlmsghdr;

namespace tavoro::platform {

/// A non-blocking socket that becomes readable when a link, an address, a route or a rule changes. Throws.
FileDescriptor subscribeToRoutingChanges();

/// Reads the routing state over rtnetlink. Once made, it needs no further descriptor.
class RouteSocket {
 public:
  RouteSocket();

  /// Blocks while the kernel is changing the state. After it has thrown, the socket is of no more use.
  RoutingState readState();

 private:
  /// Hands each entry to `read`. False when the list changed meanwhile, so that entries may be missing.
  bool dump(std::uint16_t request, std::size_t headerSize, const std::function<void(const nlmsghdr&)>& read);

  FileDescriptor socket_;
};

}  // namespace tavoro::platform
