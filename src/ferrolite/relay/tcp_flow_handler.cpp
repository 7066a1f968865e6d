#include "ferrolite/relay/tcp_flow_handler.h"

#include <cerrno>
#include <utility>

#include "ferrolite/control/log.h"
#include "ferrolite/relay/flow_adapters.h"

namespace tavoro::ferrolite {
namespace {

using platform::NWConnectionState;
using platform::StreamChunk;

constexpr std::size_t maximumChunkLength = 512 * 1024;

Error aborted() {
  return Error::posix(ECONNABORTED);
}

}  // namespace

std::shared_ptr<TCPFlowHandler> TCPFlowHandler::make(std::shared_ptr<platform::NEAppProxyTCPFlow> tcpFlow,
                                                     const platform::NWInterface& targetInterface) {
  const std::optional<platform::NWEndpoint> remoteEndpoint = universalRemoteEndpoint(*tcpFlow);
  if (!remoteEndpoint) {
    log.error("Cannot get remote endpoint for TCP flow");
    return nullptr;
  }
  return std::make_shared<TCPFlowHandler>(std::move(tcpFlow), *remoteEndpoint, targetInterface);
}

TCPFlowHandler::TCPFlowHandler(std::shared_ptr<platform::NEAppProxyTCPFlow> tcpFlow,
                               const platform::NWEndpoint& remoteEndpoint,
                               const platform::NWInterface& targetInterface)
    : tcpFlow_(std::move(tcpFlow)),
      connectionQueue_("tavorovpn.ferrolite.tcp-" + platform::UUID::random().uuidString()),
      connection_(remoteEndpoint,
                  {.protocol = platform::TransportProtocol::tcp, .requiredInterface = targetInterface}) {
  log.debug("TCP flow handler initialized for remote endpoint {} on interface {}",
            remoteEndpoint.description(), targetInterface.description());
}

void TCPFlowHandler::start(std::function<void()> onClose) {
  platform::spawn(connectionQueue_, [self = shared_from_this(), onClose = std::move(onClose)]() mutable {
    self->onClose_ = std::move(onClose);
    return self->watchConnectionStates();
  });
}

Task<void> TCPFlowHandler::stop() {
  const platform::TaskHandle closing = platform::spawn(
      connectionQueue_, [self = shared_from_this()]() -> Task<void> { co_return self->close(aborted()); });
  return closing.wait();
}

Task<void> TCPFlowHandler::watchConnectionStates() {
  if (isCancelled_) co_return;
  connection_.start(connectionQueue_);
  AsyncConnection::StateStream& states = connection_.states();
  for (auto state = co_await states.next(); state && !isCancelled_; state = co_await states.next()) {
    co_await handleStateUpdate(std::move(*state));
  }
}

Task<void> TCPFlowHandler::handleStateUpdate(NWConnectionState state) {
  switch (state.kind) {
    case NWConnectionState::Kind::setup:
      log.debug("TCP connection setup");
      break;
    case NWConnectionState::Kind::preparing:
      log.debug("TCP connection preparing");
      break;
    case NWConnectionState::Kind::waiting:
      log.debug("TCP connection waiting: {}", state.error.value().localizedDescription());
      break;
    case NWConnectionState::Kind::ready:
      log.debug("TCP flow handler connection ready");
      co_await startDataForwarding();
      break;
    case NWConnectionState::Kind::failed:
      fail("TCP flow handler connection failed", state.error.value());
      break;
    case NWConnectionState::Kind::cancelled:
      log.debug("TCP connection cancelled");
      close(aborted());
      break;
    default:
      log.debug("TCP connection entered an unknown state");
  }
}

Task<void> TCPFlowHandler::startDataForwarding() {
  if (std::exchange(isForwarding_, true)) co_return;
  const Result<> opened = co_await universalOpen(*tcpFlow_, std::nullopt);
  if (!opened) co_return fail("Failed to open TCP flow", opened.error());
  log.debug("TCP flow opened successfully, starting bidirectional forwarding");
  platform::spawn(connectionQueue_,
                  [self = shared_from_this()] { return self->forwardFromFlowToConnection(); });
  platform::spawn(connectionQueue_,
                  [self = shared_from_this()] { return self->forwardFromConnectionToFlow(); });
}

Task<void> TCPFlowHandler::forwardFromFlowToConnection() {
  while (!isCancelled_) {
    Result<StreamChunk> chunk = co_await tcpFlow_->readData();
    if (!chunk) co_return fail("Error reading from TCP flow", chunk.error());
    if (isCancelled_) co_return;
    if (chunk->empty()) {
      log.info("TCP flow closed by client");
      connection_.finishSending();
      co_return finishDirection();
    }
    const Result<> sent = co_await connection_.send(std::move(*chunk));
    if (!sent) co_return fail("Error sending to tunnel", sent.error());
  }
}

Task<void> TCPFlowHandler::forwardFromConnectionToFlow() {
  while (!isCancelled_) {
    Result<platform::NWConnection::Received> received = co_await connection_.receive(maximumChunkLength);
    if (!received) co_return fail("Error receiving from tunnel", received.error());
    if (!received->content.empty() && !isCancelled_) {
      const Result<> written = co_await tcpFlow_->writeData(std::move(received->content));
      if (!written) co_return fail("Error writing to TCP flow", written.error());
    }
    if (received->isComplete && !isCancelled_) {
      tcpFlow_->closeWrite(std::nullopt);
      co_return finishDirection();
    }
  }
}

void TCPFlowHandler::finishDirection() {
  if (--openDirections_ == 0) close(std::nullopt);
}

void TCPFlowHandler::fail(std::string_view what, const Error& error) {
  log.error("{}: {}", what, error.localizedDescription());
  close(error);
}

void TCPFlowHandler::close(const std::optional<Error>& error) {
  if (std::exchange(isCancelled_, true)) return;
  tcpFlow_->closeRead(error);
  tcpFlow_->closeWrite(error);
  if (error) {
    connection_.forceCancel();
  } else {
    connection_.cancel();
  }
  if (onClose_) std::exchange(onClose_, nullptr)();
  log.info("TCP tunnel connection closed");
}

}  // namespace tavoro::ferrolite
