#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/network_path/path.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::ferrolite {

/// One element for each path update, also when it is the same as the last.
using InterfaceStream = platform::AsyncStream<std::optional<platform::NWInterface>>;

std::optional<platform::NWInterface> interface(std::string_view named, const platform::NWPath& in);

/// The way to the internet beneath the tunnel called `after`: the next interface of a satisfied path that is
/// neither loopback nor a tunnel to somewhere else.
std::optional<platform::NWInterface> firstNetworkInterface(std::string_view after,
                                                           const platform::NWPath& in);

/// Waits, without a time limit, until a path lists the interface, and calls `onWaiting` once if the first
/// does not. Gives nothing without a name, and when the task is cancelled.
Task<std::optional<platform::NWInterface>> findInterface(std::optional<std::string> named,
                                                         std::function<void()> onWaiting = {});

InterfaceStream interfaceStream(std::string named);
InterfaceStream networkInterfaceStream(std::string after);

}  // namespace tavoro::ferrolite
