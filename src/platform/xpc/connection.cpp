/*
 * Sends one request at a time to a service and waits for the reply that repeats its selector. The
 * first exchange connects the socket, not the constructor. When an exchange fails, even by
 * cancellation, the channel is dropped, so later calls throw `connectionInvalid` at once.
 */
#include "platform/xpc/connection.h"

#include "platform/xpc/channel.h"
#include "platform/xpc/service_address.h"
#include "platform/xpc/xpc_error.h"

namespace tavoro::platform {

XPCConnection::XPCConnection(std::string_view machServiceName, XPCConnectionHandlers handlers)
    : socketPath_(xpcSocketPath(machServiceName)),
      handlers_(std::move(handlers)),
      channel_(std::make_unique<XPCChannel>()) {}

XPCConnection::~XPCConnection() {
  invalidate();
}

Task<XPCValue> XPCConnection::call(XPCMessage request) {
  if (!channel_) throw Error(XPCError::connectionInvalid);
  Result<XPCMessage> reply = co_await resultOf(exchange(std::move(request)));
  if (!reply) {
    // A failed connect leaves `isConnected_` false, so like a cancellation it reports only the
    // invalidation.
    if (isConnected_ && !reply.error().is(CancellationError{})) handlers_.interrupted();
    invalidate();
    throw Error(reply.error());
  }
  // An empty reply is still a well-formed answer, so the connection stays usable.
  if (reply->arguments.empty()) throw Error(XPCError::unsupportedMethod);
  co_return std::move(reply->arguments.front());
}

Task<XPCMessage> XPCConnection::exchange(XPCMessage request) {
  if (!isConnected_) channel_->connect(socketPath_);
  isConnected_ = true;
  co_await channel_->send(request);
  std::optional<XPCMessage> reply = co_await channel_->receive();
  if (!reply) throw Error(XPCError::connectionInterrupted);
  if (reply->selector != request.selector) throw Error(XPCError::malformedMessage);
  co_return std::move(*reply);
}

void XPCConnection::invalidate() {
  // The pointer is emptied before the handler runs, so the destructor after a failed call reports
  // nothing twice.
  if (std::exchange(channel_, nullptr)) handlers_.invalidated();
}

}  // namespace tavoro::platform
