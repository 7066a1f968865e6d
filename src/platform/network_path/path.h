#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/network/interface.h"

namespace tavoro::platform {

/// The ways out of this machine at one moment.
struct NWPath {
  enum class Status { satisfied, unsatisfied };

  bool operator==(const NWPath&) const = default;

  /// Satisfied when some interface holds a default route.
  Status status = Status::unsatisfied;

  /// The interfaces that are up and are either tunnels or hold a default route, the preferred one first, and
  /// loopback last. A tunnel that carries only some destinations leads: for those it beats any default route.
  std::vector<NWInterface> availableInterfaces;

  /// The names of those leading tunnels, none of which is a way to the internet.
  std::set<std::string> partialTunnels;
};

}  // namespace tavoro::platform
