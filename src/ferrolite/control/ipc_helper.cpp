/*
 * Reads the names of the two XPC services from a bundle's Info.plist, and ends the process when an
 * entry is missing.
 */
#include "ferrolite/control/ipc_helper.h"

#include <nlohmann/json.hpp>

#include "platform/error/fatal_error.h"

namespace tavoro::ferrolite {

std::string IPCHelper::extensionMachServiceName(const platform::Bundle& bundle) {
  const nlohmann::json::json_pointer name("/NetworkExtension/NEMachServiceName");
  const nlohmann::json& info = bundle.infoDictionary();
  if (!info.contains(name) || !info.at(name).is_string())
    platform::fatalError("Mach service name is missing from the Info.plist");
  return info.at(name);
}

std::string IPCHelper::tunnelMachServiceName(const platform::Bundle& bundle) {
  const std::optional<std::string> prefix = bundle.infoString("TeamIdentifierPrefix");
  if (!prefix) platform::fatalError("TeamIdentifierPrefix is missing from the Info.plist");
  // Nothing is put between the two parts, so any separator has to be at the end of the prefix.
  return *prefix + "group.tavorovpn.mac.WireGuard-Extension";
}

}  // namespace tavoro::ferrolite
