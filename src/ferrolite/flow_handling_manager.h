#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "ferrolite/network_interface_helpers.h"
#include "ferrolite/provider_configuration.h"
#include "ferrolite/relay/flow_handler.h"
#include "platform/network_extension/app_proxy_flow.h"
#include "platform/runtime/event.h"

namespace tavoro::ferrolite {

/// Decides which flows are claimed, owns their relays, and follows the interfaces that they leave by: the
/// tunnel in inclusion mode, the interface beneath it in exclusion mode.
///
/// Its calls are safe from any thread and never wait for its queue. It lives until `shutdown()`.
class FlowHandlingManager : public std::enable_shared_from_this<FlowHandlingManager> {
  struct Private {};

 public:
  static constexpr std::chrono::seconds vpnUnavailableTimeout{5};

  /// Waits until the tunnel's interface exists; throws `FerroliteError::vpnInterfaceNotFound` when the task
  /// is cancelled first. `onVpnUnavailable` is called, on any thread, when the tunnel has been away for
  /// `vpnUnavailableTimeout`, or when exclusion mode finds nothing beneath it at the start.
  static Task<std::shared_ptr<FlowHandlingManager>> make(
      std::string vpnNetworkInterfaceName, FerroliteProviderConfiguration ferroliteConfiguration,
      std::function<void()> onVpnUnavailable);

  FlowHandlingManager(Private, platform::NWInterface vpnInterface,
                      FerroliteProviderConfiguration configuration, std::function<void()> onVpnUnavailable);

  /// Waits until the target interface is known, or known to be missing. Till then no flow is claimed.
  Task<void> waitForTargetInterface();

  /// A relay that is not yet started, or null for a flow that is to take its normal route.
  std::shared_ptr<FlowHandler> handler(const std::shared_ptr<platform::NEAppProxyFlow>& flow) const;

  /// Runs a relay until it ends. After `shutdown()` it is stopped at once.
  void start(const std::shared_ptr<FlowHandler>& handler);

  /// Has every relay and monitor stopped, without waiting for them.
  void shutdown();

 private:
  bool isInclusionMode() const;
  bool isListedApplication(const platform::NEAppProxyFlow& flow) const;
  bool isIncluded(const std::optional<platform::NWEndpoint>& endpoint) const;
  std::optional<platform::NWInterface> networkInterface() const;
  void forget(const platform::UUID& handlerID);
  void returnMemoryOnceFlowsEbb();

  // These run on the queue.
  void startMonitoring();
  Task<void> monitorNetworkInterface(InterfaceStream updates);
  void updateNetworkInterface(const std::optional<platform::NWInterface>& interface);
  Task<void> startVPNInterfaceMonitoring(InterfaceStream updates);
  void startVpnUnavailableTimeout();
  Task<void> awaitVpnUnavailableTimeout();

  const std::shared_ptr<const FerroliteProviderConfiguration> configuration_;  ///< Shared with the relays.
  const platform::NWInterface vpnInterface_;
  const std::function<void()> onVpnUnavailable_;

  mutable std::mutex interfaceLock_;
  std::optional<platform::NWInterface> networkInterface_;
  platform::Event didLookForTargetInterface_;

  // A lock rather than the queue, which would add two hops to every flow.
  std::mutex handlersLock_;
  std::unordered_map<platform::UUID, std::shared_ptr<FlowHandler>> activeHandlers_;
  bool isShutDown_ = false;
  std::size_t mostHandlersSinceMemoryReturn_ = 0;

  const platform::DispatchQueue queue_{"tavorovpn.ferrolite.manager"};
  const platform::DispatchQueue memoryQueue_ =
      platform::DispatchQueue::background("tavorovpn.ferrolite.memory");
  std::optional<platform::TaskHandle> networkInterfaceMonitorTask_;
  std::optional<platform::TaskHandle> vpnNetworkInterfaceMonitorTask_;
  std::optional<platform::TaskHandle> vpnUnavailableTimeoutTask_;
};

}  // namespace tavoro::ferrolite
