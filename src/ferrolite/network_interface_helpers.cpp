#include "ferrolite/network_interface_helpers.h"

#include <algorithm>

#include "ferrolite/path_reachability.h"

namespace tavoro::ferrolite {

using platform::NWInterface;
using platform::NWPath;

std::optional<NWInterface> interface(std::string_view named, const NWPath& in) {
  const auto found = std::ranges::find(in.availableInterfaces, named, &NWInterface::name);
  if (found == in.availableInterfaces.end()) return std::nullopt;
  return *found;
}

std::optional<NWInterface> firstNetworkInterface(std::string_view after, const NWPath& in) {
  if (in.status != NWPath::Status::satisfied) return std::nullopt;
  bool hasPassedTunnel = false;
  for (const NWInterface& candidate : in.availableInterfaces) {
    const bool isUsable =
        candidate.type != NWInterface::InterfaceType::loopback && !in.partialTunnels.contains(candidate.name);
    if (hasPassedTunnel && isUsable) return candidate;
    if (candidate.name == after) hasPassedTunnel = true;
  }
  return std::nullopt;
}

Task<std::optional<NWInterface>> findInterface(std::optional<std::string> named,
                                               std::function<void()> onWaiting) {
  if (!named) co_return std::nullopt;
  auto paths = nwPathStream();
  for (auto path = co_await paths.next(); path; path = co_await paths.next()) {
    if (auto found = interface(*named, *path)) co_return found;
    if (onWaiting) std::exchange(onWaiting, nullptr)();
  }
  co_return std::nullopt;
}

InterfaceStream interfaceStream(std::string named) {
  return nwPathStream().map([name = std::move(named)](const NWPath& path) { return interface(name, path); });
}

InterfaceStream networkInterfaceStream(std::string after) {
  return nwPathStream().map(
      [name = std::move(after)](const NWPath& path) { return firstNetworkInterface(name, path); });
}

}  // namespace tavoro::ferrolite
