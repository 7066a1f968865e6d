/*
 * Takes a connection from held to open to closed. Opening waits on a promise that the interceptor
 * fulfils with a socket, and reads then go straight to that socket. An error, the closing of both
 * directions and destruction all end in the private `close`, which acts on the state it replaces,
 * so a second call does nothing.
 */
#include "platform/interception/tcp_flow.h"

#include <cerrno>

#include "platform/interception/tcp_interceptor.h"

namespace tavoro::platform {
namespace {

constexpr std::size_t largestRead = 512 * 1024;

}  // namespace

TCPFlow::TCPFlow(NEFlowMetaData metaData, const Attempt& attempt, std::shared_ptr<TCPInterceptor> interceptor)
    : metaData_(std::move(metaData)), attempt_(attempt), interceptor_(std::move(interceptor)) {}

TCPFlow::~TCPFlow() {
  close(false);
}

Task<Result<>> TCPFlow::open(std::optional<NWEndpoint> /*localFlowEndpoint*/) {
  const Promise<WatchedDescriptor> accepted;
  interceptor_->admit(attempt_, accepted);
  Result<WatchedDescriptor> socket = co_await resultOf(accepted.value());
  if (!socket) co_return failure(socket.error());
  // The flow may have been closed during the wait. The socket is then still a local, and goes when
  // this returns.
  if (state_ != State::held || !interceptor_->openSockets().add(socket->get()))
    co_return failure(Error::posix(ECANCELED));
  state_ = State::open;
  descriptor_ = socket->get();
  socket_ = StreamSocket(std::move(*socket));
  co_return Result<>();
}

Task<Result<StreamChunk>> TCPFlow::readData() {
  return socket_.read(largestRead);
}

void TCPFlow::closeRead(std::optional<Error> error) {
  isReadClosed_ = true;
  if (error || isWriteClosed_ || state_ != State::open) close(!error);
}

void TCPFlow::closeWrite(std::optional<Error> error) {
  if (error || isReadClosed_ || state_ != State::open) return close(!error);
  if (!std::exchange(isWriteClosed_, true)) socket_.finishWriting();
}

void TCPFlow::close(bool isOrderly) {
  const State before = std::exchange(state_, State::closed);
  if (before == State::held) interceptor_->refuse(attempt_);
  if (before != State::open) return;
  // Removed while the descriptor is still ours, since the kernel may reuse its number once it is
  // closed.
  interceptor_->openSockets().remove(descriptor_);
  if (isOrderly) socket_.close();
  socket_.reset();
}

}  // namespace tavoro::platform
