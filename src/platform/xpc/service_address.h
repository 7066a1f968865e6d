#pragma once

#include <filesystem>
#include <string_view>

namespace tavoro::platform {

/// The folder of the services' sockets. Only root can write there, so a client can trust what it reaches.
struct XPCServiceFolderKey {
  using Value = std::filesystem::path;
  static Value liveValue() { return "/run/tavorovpn"; }
};

std::filesystem::path xpcSocketPath(std::string_view machServiceName);

}  // namespace tavoro::platform
