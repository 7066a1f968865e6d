/*
 * Owns a service's socket: takes a lock file, binds the socket, then accepts clients in a
 * background task and hands them to the delegate. The members are initialised in their declared
 * order, path, lock, task, so an old socket file is replaced only once the lock is held.
 */
#include "platform/xpc/listener.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/network/watched_descriptor.h"
#include "platform/xpc/service_address.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {
namespace {

constexpr std::chrono::milliseconds acceptRetryDelay{100};

/// The lock that says who owns `socketPath`. The kernel drops it with its process.
FileDescriptor claim(const std::filesystem::path& socketPath) {
  const std::string folder = socketPath.parent_path();
  if (::mkdir(folder.c_str(), 0755) == 0) {
    checkSystemCall(::chmod(folder.c_str(), 0755), folder);  // whatever the umask
  } else if (errno != EEXIST) {
    throw Error::posix(errno, folder);
  }
  // The lock has a file of its own because the socket file is unlinked and made anew by each
  // listener.
  const std::string path = socketPath.native() + ".lock";
  FileDescriptor lock(checkSystemCall(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), path));
  // With LOCK_NB a lock held elsewhere fails with EWOULDBLOCK instead of waiting for its owner.
  const int result = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  if (result < 0 && errno == EWOULDBLOCK) throw Error(XPCError::serviceInUse);
  checkSystemCall(result, path);
  return lock;
}

// `bind` fails on a path that exists, so the file of a killed listener has to go first.
WatchedDescriptor listenAt(const std::string& path) {
  ::unlink(path.c_str());
  FileDescriptor socket = openXPCSocket(path, ::bind);
  // Connecting needs write permission on the socket file, which the umask may have taken from
  // other users.
  checkSystemCall(::chmod(path.c_str(), 0666), path);
  checkSystemCall(::listen(socket.get(), SOMAXCONN), path);
  return WatchedDescriptor(std::move(socket));
}

Task<void> acceptClients(WatchedDescriptor& acceptor, const XPCListener::Delegate& delegate) {
  for (bool cancelled = co_await isCancelled(); !cancelled; cancelled = co_await isCancelled()) {
    const bool isReady = co_await acceptor.readable();
    if (!isReady) co_return;
    // On Linux an accepted socket doesn't inherit the listening socket's flags, so they are given
    // again.
    FileDescriptor client(::accept4(acceptor.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (client) {
      delegate(XPCPeer(std::move(client)));
    } else if (errno != EAGAIN) {
      // Out of descriptors or memory. The client stays in the backlog, so trying again at once would spin.
      co_await sleep(acceptRetryDelay);
    }
  }
}

}  // namespace

XPCListener::XPCListener(std::string_view machServiceName, Delegate delegate)
    : socketPath_(xpcSocketPath(machServiceName)),
      claim_(claim(socketPath_)),
      accepting_(spawn(DispatchQueue::background("xpc.listener"),
                       [acceptor = listenAt(socketPath_), delegate = std::move(delegate)]() mutable {
                         // `acceptClients` takes both by reference, so the lambda that owns them
                         // must outlive the task.
                         return acceptClients(acceptor, delegate);
                       })) {}

XPCListener::~XPCListener() {
  // The lock is released after this body, with the members, so the file unlinked below can't be a
  // successor's.
  accepting_.cancel();
  ::unlink(socketPath_.c_str());
}

}  // namespace tavoro::platform
