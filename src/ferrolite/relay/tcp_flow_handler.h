#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "ferrolite/relay/async_connection.h"
#include "ferrolite/relay/flow_handler.h"
#include "platform/network_extension/app_proxy_flow.h"

namespace tavoro::ferrolite {

/// Relays a TCP flow over a connection of its own to the same endpoint, bound to one interface.
///
/// The flow is opened only once that connection is ready. Each direction then has one chunk in flight, which
/// is all the flow control there is. The end of one direction is passed on as a half-close; a failure or a
/// stop before both have ended resets both sides, so that nobody takes a part for the whole.
class TCPFlowHandler final : public FlowHandler, public std::enable_shared_from_this<TCPFlowHandler> {
 public:
  /// Null when the flow has no remote endpoint.
  static std::shared_ptr<TCPFlowHandler> make(std::shared_ptr<platform::NEAppProxyTCPFlow> tcpFlow,
                                              const platform::NWInterface& targetInterface);

  TCPFlowHandler(std::shared_ptr<platform::NEAppProxyTCPFlow> tcpFlow,
                 const platform::NWEndpoint& remoteEndpoint, const platform::NWInterface& targetInterface);

  void start(std::function<void()> onClose) override;
  Task<void> stop() override;

 private:
  Task<void> watchConnectionStates();
  Task<void> handleStateUpdate(platform::NWConnectionState state);
  Task<void> startDataForwarding();
  Task<void> forwardFromFlowToConnection();
  Task<void> forwardFromConnectionToFlow();

  void finishDirection();
  void fail(std::string_view what, const Error& error);

  /// In good order, or with a reset for both sides when there is an error.
  void close(const std::optional<Error>& error);

  const std::shared_ptr<platform::NEAppProxyTCPFlow> tcpFlow_;
  const platform::DispatchQueue connectionQueue_;
  AsyncConnection connection_;
  std::function<void()> onClose_;
  int openDirections_ = 2;
  bool isForwarding_ = false;
  bool isCancelled_ = false;
};

}  // namespace tavoro::ferrolite
