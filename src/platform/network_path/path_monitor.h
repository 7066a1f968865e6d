#pragma once

#include <functional>

#include "platform/network_path/path.h"
#include "platform/runtime/task.h"

namespace tavoro::platform {

/// Reports the current path at once and then every change, on `queue`, until the returned task is cancelled.
/// Reading the routes can block, so `queue` must be a background one. It never fails: while the kernel can't
/// be asked, for want of descriptors say, it reports nothing and keeps trying.
TaskHandle startPathMonitor(const DispatchQueue& queue, std::function<void(const NWPath&)> pathUpdateHandler);

}  // namespace tavoro::platform
