#include "platform/xpc/listener.h"

#include <cerrno>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/runtime/event_loop.h"
#include "platform/xpc/service_address.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {
namespace {

using Local = asio::local::stream_protocol;

constexpr std::chrono::milliseconds acceptRetryDelay{100};

/// The lock that says who owns `socketPath`. The kernel drops it with its process.
FileDescriptor claim(const std::filesystem::path& socketPath) {
  const std::string folder = socketPath.parent_path();
  if (::mkdir(folder.c_str(), 0755) == 0) {
    checkSystemCall(::chmod(folder.c_str(), 0755), folder);  // whatever the umask
  } else if (errno != EEXIST) {
    throw Error::posix(errno, folder);
  }
  const std::string path = socketPath.native() + ".lock";
  FileDescriptor lock(checkSystemCall(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), path));
  const int result = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  if (result < 0 && errno == EWOULDBLOCK) throw Error(XPCError::serviceInUse);
  checkSystemCall(result, path);
  return lock;
}

Local::acceptor listenAt(const std::string& path) {
  FileDescriptor socket(
      checkSystemCall(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), "socket"));
  const Local::endpoint endpoint(path);
  ::unlink(path.c_str());
  checkSystemCall(::bind(socket.get(), endpoint.data(), endpoint.size()), path);
  checkSystemCall(::chmod(path.c_str(), 0666), path);
  checkSystemCall(::listen(socket.get(), SOMAXCONN), path);
  Local::acceptor acceptor(eventLoop(), Local(), socket.get());
  std::ignore = socket.release();
  return acceptor;
}

Task<void> acceptClients(Local::acceptor& acceptor, const XPCListener::Delegate& delegate) {
  for (bool cancelled = co_await isCancelled(); !cancelled; cancelled = co_await isCancelled()) {
    boost::system::error_code error;
    co_await acceptor.async_wait(Local::acceptor::wait_read,
                                 asio::redirect_error(asio::use_awaitable, error));
    if (error == asio::error::operation_aborted) co_return;
    FileDescriptor client(::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC));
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
                         return acceptClients(acceptor, delegate);
                       })) {}

XPCListener::~XPCListener() {
  accepting_.cancel();
  ::unlink(socketPath_.c_str());
}

}  // namespace tavoro::platform
