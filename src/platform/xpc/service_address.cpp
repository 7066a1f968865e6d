/*
 * Maps a service's name to a path in the services' folder and opens Unix stream sockets on such
 * paths, to listen or to connect.
 */
#include "platform/xpc/service_address.h"

#include <cerrno>

#include <sys/un.h>

#include "platform/dependencies/dependencies.h"
#include "platform/error/error.h"

namespace tavoro::platform {

std::filesystem::path xpcSocketPath(std::string_view machServiceName) {
  return dependency<XPCServiceFolderKey>() / machServiceName;
}

FileDescriptor openXPCSocket(const std::string& path, int (*attach)(int, const sockaddr*, socklen_t)) {
  sockaddr_un address{.sun_family = AF_UNIX};
  // One byte is left for the closing zero, which `copy` doesn't write; the zeroed struct supplies
  // it. With Linux's 108 bytes, 107 is the longest path.
  if (path.size() >= sizeof address.sun_path) throw Error::posix(ENAMETOOLONG, path);
  path.copy(address.sun_path, path.size());
  FileDescriptor socket(
      checkSystemCall(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), "socket"));
  checkSystemCall(attach(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), path);
  return socket;
}

}  // namespace tavoro::platform
