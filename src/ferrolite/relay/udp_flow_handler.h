#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

#include "ferrolite/provider_configuration.h"
#include "ferrolite/relay/flow_handler.h"
#include "platform/network/interface.h"
#include "platform/network_extension/app_proxy_flow.h"

namespace tavoro::ferrolite {

class UDPDestination;

struct All {};
struct Only {
  std::shared_ptr<const StringSet> ips;
};

/// Which destinations of a UDP flow leave by the relay's target interface.
using EndpointForwardingMode = std::variant<Only, All>;

/// Relays one UDP socket of an application, with a connection for each of its destinations. It has no idle
/// time-out: it lives until the socket is closed, the flow fails or it is stopped.
class UDPFlowHandler final : public FlowHandler, public std::enable_shared_from_this<UDPFlowHandler> {
 public:
  /// How long datagrams may still wait for their connections after the application has closed its socket.
  static constexpr std::chrono::seconds lingerTime{1};

  /// Each destination takes one of the machine's UDP ports, and a peer-to-peer program would in time take
  /// them all. At this many the idlest are closed, to be set up again if they are sent to.
  static constexpr std::size_t mostOpenDestinations = 4096;

  UDPFlowHandler(std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow, platform::NWInterface targetInterface,
                 platform::NWInterface vpnInterface, std::shared_ptr<const StringSet> dnsServers,
                 EndpointForwardingMode endpointForwardingMode);

  /// Does nothing the second time.
  void start(std::function<void()> onClose) override;

  /// Does nothing to a relay that was never started.
  Task<void> stop() override;

  /// DNS requests always take the tunnel. Nothing stands for the normal route.
  std::optional<platform::NWInterface> requiredInterface(const platform::NWEndpoint& endpoint) const;

 private:
  Task<void> run();
  Task<void> forwardDatagrams();
  Task<void> linger();
  UDPDestination& ensureConnectionTask(const platform::NWEndpoint& endpoint);
  void closeIdlestDestinations();
  void cleanup();

  const std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow_;
  const platform::NWInterface targetInterface_;
  const platform::NWInterface vpnInterface_;
  const std::shared_ptr<const StringSet> dnsServers_;
  const EndpointForwardingMode endpointForwardingMode_;
  const platform::DispatchQueue queue_;

  /// One that has ended stays, so that it is not set up again.
  std::unordered_map<platform::NWEndpoint, std::shared_ptr<UDPDestination>> destinations_;
  std::function<void()> onClose_;
  bool didStart_ = false;
  bool didCleanup_ = false;
};

}  // namespace tavoro::ferrolite
