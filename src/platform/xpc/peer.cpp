/*
 * Identifies a client by its connected socket and serves its requests. The constructor reads the
 * process number from the socket, and `openExecutable` needs both to name the program. `resume`
 * moves the socket into a task that receives, calls the exported object and replies in turn, so
 * whatever asks the socket about the client has to come before it.
 */
#include "platform/xpc/peer.h"

#include <cerrno>

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <sys/socket.h>

#include "platform/xpc/channel.h"

namespace tavoro::platform {
namespace {

constexpr int peerProcessHandleOption = 77;  // SO_PEERPIDFD, which is newer than Debian 12's headers

pid_t processOf(const FileDescriptor& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  checkSystemCall(::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size), "SO_PEERCRED");
  return credentials.pid;
}

/// Whether the process that connected has ended. A kernel before 6.5 can't tell.
bool hasExited(const FileDescriptor& socket) {
  int descriptor = -1;
  socklen_t size = sizeof descriptor;
  const int result = ::getsockopt(socket.get(), SOL_SOCKET, peerProcessHandleOption, &descriptor, &size);
  if (result < 0 && errno == ENOPROTOOPT) return false;
  checkSystemCall(result, "SO_PEERPIDFD");
  // The option gives out a new descriptor, so it is wrapped at once to be closed on return.
  const FileDescriptor process(descriptor);
  pollfd ended{.fd = process.get(), .events = POLLIN};
  // A process descriptor becomes readable when its process ends, and the zero timeout asks without
  // waiting. A failing `poll` gives -1 and so counts as ended too.
  return ::poll(&ended, 1, 0) != 0;
}

Task<void> serve(FileDescriptor socket, XPCExportedObject exportedObject) {
  XPCChannel channel(std::move(socket));
  while (true) {
    std::optional<XPCMessage> request = co_await channel.receive();
    if (!request) co_return;
    // Copies the selector before the request is moved away, because the client rejects a reply
    // that doesn't repeat it.
    XPCMessage reply{.selector = request->selector};
    std::optional<XPCValue> result = co_await exportedObject(std::move(*request));
    // With no result the reply stays without arguments, which `XPCConnection::call` turns into
    // `unsupportedMethod`.
    if (result) reply.arguments.push_back(std::move(*result));
    co_await channel.send(std::move(reply));
  }
}

}  // namespace

// `processOf` reads the member, as the parameter has been moved from; this relies on `socket_`
// being declared first.
XPCPeer::XPCPeer(FileDescriptor socket)
    : socket_(std::move(socket)), processIdentifier_(processOf(socket_)) {}

FileDescriptor XPCPeer::openExecutable() const {
  const std::string link = fmt::format("/proc/{}/exe", processIdentifier_);
  FileDescriptor executable(checkSystemCall(::open(link.c_str(), O_RDONLY | O_CLOEXEC), link));
  // Asked afterwards: had the client ended, its number could by now be another program's.
  if (hasExited(socket_)) throw Error::posix(ESRCH, link);
  return executable;
}

TaskHandle XPCPeer::resume(XPCExportedObject exportedObject, XPCConnectionHandlers handlers) && {
  return spawn(DispatchQueue::background("xpc.connection"),
               [socket = std::move(socket_), exportedObject = std::move(exportedObject),
                handlers = std::move(handlers)]() mutable -> Task<void> {
                 // `resultOf` holds back the failure, so `invalidated` runs after a normal end, a
                 // cancellation and an error alike.
                 const Result<> served =
                     co_await resultOf(serve(std::move(socket), std::move(exportedObject)));
                 if (!served && !served.error().is(CancellationError{})) handlers.interrupted();
                 handlers.invalidated();
               });
}

}  // namespace tavoro::platform
