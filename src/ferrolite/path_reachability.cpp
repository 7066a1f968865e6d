#include "ferrolite/path_reachability.h"

#include "platform/network_path/path_monitor.h"

namespace tavoro::ferrolite {

using platform::AsyncStream;
using platform::NWPath;
using Status = NWPath::Status;

NwPathReachabilityKey::Value NwPathReachabilityKey::liveValue() {
  return [] {
    auto [paths, continuation] = AsyncStream<NWPath>::make();
    const platform::TaskHandle monitor =
        platform::startPathMonitor(platform::DispatchQueue::background("tavorovp.connection.pathMonitor"),
                                   [producer = continuation](const NWPath& path) { producer.yield(path); });
    continuation.onTermination([monitor] { monitor.cancel(); });
    return std::move(paths);
  };
}

NWPathStatusKey::Value NWPathStatusKey::liveValue() {
  return [] {
    return AsyncStream<Status>(
        [paths = nwPathStream(), last = std::optional<Status>()]() mutable -> Task<std::optional<Status>> {
          for (auto path = co_await paths.next(); path; path = co_await paths.next()) {
            if (std::exchange(last, path->status) != path->status) co_return last;
          }
          co_return std::nullopt;
        });
  };
}

NWPathStatusKey::Value NWPathStatusKey::testValue() {
  return AsyncStream<Status>::finished;
}

}  // namespace tavoro::ferrolite
