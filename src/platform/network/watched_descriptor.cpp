/*
 * Lets a task wait until a descriptor can be read or written, by handing the wait to Asio on the
 * shared event loop. The watcher owns the descriptor from construction until `close`, and having
 * no watcher is what closed means here: `get` then gives -1 and a new wait gives false.
 */
#include "platform/network/watched_descriptor.h"

#include <boost/asio/posix/basic_stream_descriptor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/runtime/event_loop.h"

namespace tavoro::platform {

struct WatchedDescriptor::Watcher : asio::posix::basic_stream_descriptor<asio::io_context::executor_type> {
  Watcher() : basic_stream_descriptor(eventLoop()) {}
};

WatchedDescriptor::WatchedDescriptor() = default;
WatchedDescriptor::WatchedDescriptor(WatchedDescriptor&&) noexcept = default;
WatchedDescriptor& WatchedDescriptor::operator=(WatchedDescriptor&&) noexcept = default;
WatchedDescriptor::~WatchedDescriptor() = default;

WatchedDescriptor::WatchedDescriptor(FileDescriptor descriptor) : watcher_(std::make_unique<Watcher>()) {
  boost::system::error_code problem;
  watcher_->assign(descriptor.get(), problem);
  if (problem) throw Error::posix(problem.value(), "Watching a descriptor");
  // Ownership moves only after `assign` has succeeded, so that at each moment exactly one object
  // is responsible for closing the descriptor.
  static_cast<void>(descriptor.release());
}

int WatchedDescriptor::get() const {
  return watcher_ ? watcher_->native_handle() : -1;
}

Task<bool> WatchedDescriptor::readable() {
  return ready(false);
}

Task<bool> WatchedDescriptor::writable() {
  return ready(true);
}

Task<bool> WatchedDescriptor::ready(bool forWriting) {
  if (!watcher_) co_return false;
  boost::system::error_code problem;
  auto token = asio::redirect_error(asio::use_awaitable, problem);
  co_await watcher_->async_wait(forWriting ? Watcher::wait_write : Watcher::wait_read, token);
  // `close` can run after the wait has succeeded but before this task resumes, so success alone
  // doesn't show that the descriptor is still there.
  co_return !problem && isOpen();
}

void WatchedDescriptor::close() {
  watcher_.reset();
}

}  // namespace tavoro::platform
