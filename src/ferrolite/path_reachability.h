#pragma once

#include <functional>

#include "platform/dependencies/dependencies.h"
#include "platform/network_path/path.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::ferrolite {

/// Makes a stream of the current network path and all later ones. Each has a monitor of its own, which ends
/// when the stream is dropped or its reader cancelled.
struct NwPathReachabilityKey {
  using Value = std::function<platform::AsyncStream<platform::NWPath>()>;
  static Value liveValue();
};

/// Makes a stream of the path's status, without repeats.
struct NWPathStatusKey {
  using Value = std::function<platform::AsyncStream<platform::NWPath::Status>()>;
  static Value liveValue();
  static Value testValue();  ///< Its streams have already ended.
};

inline platform::AsyncStream<platform::NWPath> nwPathStream() {
  return platform::dependency<NwPathReachabilityKey>()();
}

inline platform::AsyncStream<platform::NWPath::Status> nwStatusStream() {
  return platform::dependency<NWPathStatusKey>()();
}

}  // namespace tavoro::ferrolite
