#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/socket.h>

#include "platform/system/file_descriptor.h"

namespace tavoro::platform {

/// The folder of the services' sockets. Only root can write there, so a client can trust what it reaches.
struct XPCServiceFolderKey {
  using Value = std::filesystem::path;
  static Value liveValue() { return "/run/tavorovpn"; }
};

std::filesystem::path xpcSocketPath(std::string_view machServiceName);

/// A new non-blocking socket, on which `attach` (`bind` or `connect`) has been called with the path. Throws.
FileDescriptor openXPCSocket(const std::string& path, int (*attach)(int, const sockaddr*, socklen_t));

}  // namespace tavoro::platform
