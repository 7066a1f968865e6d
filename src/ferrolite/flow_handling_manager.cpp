/*
 * Matches each new flow against the configured applications, addresses and DNS servers, and makes
 * a relay for those it claims. `make` waits for the tunnel's interface, then queues the monitors,
 * which follow that interface and, in exclusion mode, the one beneath it. State is split three
 * ways: the target interface and the table of running relays have a lock each, while the task
 * handles are touched only on `queue_`. The monitors hold the manager strongly, so it needs
 * `shutdown` to let go of it.
 */
#include "ferrolite/flow_handling_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "ferrolite/control/ferrolite_error.h"
#include "ferrolite/control/log.h"
#include "ferrolite/relay/endpoint_rules.h"
#include "ferrolite/relay/flow_adapters.h"
#include "ferrolite/relay/tcp_flow_handler.h"
#include "ferrolite/relay/udp_flow_handler.h"
#include "platform/system/memory.h"

namespace tavoro::ferrolite {
namespace {

using platform::NWInterface;

// The slot is emptied as well as cancelled, because `startVpnUnavailableTimeout` takes a filled
// one to mean that a countdown still counts.
void cancelAndClear(std::optional<platform::TaskHandle>& task) {
  if (task) std::exchange(task, std::nullopt)->cancel();
}

/// Fewer flows than this hold too little memory to be worth returning.
constexpr std::size_t flowsWorthReturningMemory = 64;

void stopInBackground(std::shared_ptr<FlowHandler> handler) {
  platform::spawn([handler = std::move(handler)] { return handler->stop(); });
}

/// The wait has no end of its own, so whoever started the program is told as well as the log.
void reportWaitingFor(const std::string& name) {
  log.notice("Waiting for VPN interface {} to appear.", name);
  std::fprintf(stderr, "%s: waiting for the tunnel interface %s to appear\n", program_invocation_short_name,
               name.c_str());
}

}  // namespace

Task<std::shared_ptr<FlowHandlingManager>> FlowHandlingManager::make(
    std::string vpnNetworkInterfaceName, FerroliteProviderConfiguration ferroliteConfiguration,
    std::function<void()> onVpnUnavailable) {
  // Capturing by reference works because the name lives in this coroutine's frame, which stays
  // suspended while `findInterface` runs.
  const std::function<void()> onWaiting = [&] { reportWaitingFor(vpnNetworkInterfaceName); };
  const std::optional<NWInterface> vpnInterface = co_await findInterface(vpnNetworkInterfaceName, onWaiting);
  if (!vpnInterface) {
    log.error("No VPN interface found with name {}.", vpnNetworkInterfaceName);
    throw Error(FerroliteError::vpnInterfaceNotFound);
  }
  log.debug("VPN interface found: {}", vpnInterface->description());
  auto manager = std::make_shared<FlowHandlingManager>(
      Private(), *vpnInterface, std::move(ferroliteConfiguration), std::move(onVpnUnavailable));
  // Can't be done in the constructor: `startMonitoring` calls `shared_from_this`, which needs the
  // `shared_ptr` to exist.
  manager->queue_.async([manager] { manager->startMonitoring(); });
  co_return manager;
}

FlowHandlingManager::FlowHandlingManager(Private, NWInterface vpnInterface,
                                         FerroliteProviderConfiguration configuration,
                                         std::function<void()> onVpnUnavailable)
    : configuration_(std::make_shared<const FerroliteProviderConfiguration>(std::move(configuration))),
      vpnInterface_(std::move(vpnInterface)),
      onVpnUnavailable_(std::move(onVpnUnavailable)) {
  // Exclusion mode leaves the target empty until its monitor reports one. In inclusion mode the
  // target is the tunnel itself, known already, so the event is set here and nobody has to wait.
  if (!isInclusionMode()) return;
  networkInterface_ = vpnInterface_;
  didLookForTargetInterface_.set();
  log.info(
      "FlowHandlingManager initialised in inclusion mode with {} included apps, {} included IPs and VPN "
      "interface {}.",
      configuration_->appIDs.size(), configuration_->ips.size(), vpnInterface_.name);
}

Task<void> FlowHandlingManager::waitForTargetInterface() {
  co_await didLookForTargetInterface_.wait();
}

std::shared_ptr<FlowHandler> FlowHandlingManager::handler(
    const std::shared_ptr<platform::NEAppProxyFlow>& flow) const {
  const std::optional<NWInterface> target = networkInterface();
  if (!target) return nullptr;
  if (auto tcpFlow = std::dynamic_pointer_cast<platform::NEAppProxyTCPFlow>(flow)) {
    // A TCP flow has one destination, so it is claimed or left as a whole: the application is
    // enough, and otherwise the remote endpoint decides.
    if (!isListedApplication(*flow) && !isIncluded(universalRemoteEndpoint(*tcpFlow))) return nullptr;
    return TCPFlowHandler::make(std::move(tcpFlow), *target);
  }
  if (auto udpFlow = std::dynamic_pointer_cast<platform::NEAppProxyUDPFlow>(flow)) {
    using SharedSet = std::shared_ptr<const StringSet>;
    // One UDP flow can send to many destinations, so it gets a relay even when its application
    // isn't listed. The mode then tells the relay which addresses the rules cover.
    EndpointForwardingMode mode = All{};
    // Points at the set inside the configuration but shares ownership of the whole, so the relay
    // can outlive the manager without a copy of the set.
    if (!isListedApplication(*flow)) mode = Only{SharedSet(configuration_, &configuration_->ips)};
    return std::make_shared<UDPFlowHandler>(std::move(udpFlow), *target, vpnInterface_,
                                            SharedSet(configuration_, &configuration_->dnsServers),
                                            std::move(mode));
  }
  return nullptr;
}

void FlowHandlingManager::start(const std::shared_ptr<FlowHandler>& handler) {
  // Started under the lock, so that a shutdown's stop can't overtake the start.
  const std::lock_guard lock(handlersLock_);
  // The callback takes `handlersLock_` too. A relay that ends at once therefore waits until it has
  // been entered in the table, and leaves no stale entry behind. As the lock isn't recursive, a
  // relay must not call back from within `start` itself.
  handler->start([manager = weak_from_this(), id = handler->id()] {
    if (const auto self = manager.lock()) self->forget(id);
  });
  if (isShutDown_) return stopInBackground(handler);
  activeHandlers_.emplace(handler->id(), handler);
  mostHandlersSinceMemoryReturn_ = std::max(mostHandlersSinceMemoryReturn_, activeHandlers_.size());
}

void FlowHandlingManager::shutdown() {
  std::unique_lock lock(handlersLock_);
  isShutDown_ = true;
  // Set together with the flag, under the lock: a relay is either in the table taken here or is
  // stopped by `start`. A second shutdown finds the table empty.
  auto handlers = std::exchange(activeHandlers_, {});
  lock.unlock();
  // Runs on the queue because the task handles belong to it, and after the `startMonitoring` that
  // `make` queued earlier, so the monitors exist by then. The strong reference keeps the manager
  // until they are cancelled.
  queue_.async([self = shared_from_this(), handlers = std::move(handlers)] {
    for (const auto& [id, handler] : handlers) stopInBackground(handler);
    cancelAndClear(self->networkInterfaceMonitorTask_);
    cancelAndClear(self->vpnNetworkInterfaceMonitorTask_);
    cancelAndClear(self->vpnUnavailableTimeoutTask_);
  });
}

bool FlowHandlingManager::isInclusionMode() const {
  return configuration_->ferroliteMode == FerroliteFeatureToggle::Mode::inclusion;
}

bool FlowHandlingManager::isListedApplication(const platform::NEAppProxyFlow& flow) const {
  const std::string& identifier = flow.metaData().sourceAppSigningIdentifier;
  // A program without a name might be any, so it counts as whichever kind goes through the tunnel.
  return identifier.empty() ? isInclusionMode() : configuration_->appIDs.contains(identifier);
}

bool FlowHandlingManager::isIncluded(const std::optional<platform::NWEndpoint>& endpoint) const {
  if (!endpoint) return false;
  // DNS is settled before the address list and overrides it. A request to a DNS server that is
  // also in `ips` is claimed in inclusion mode and left alone in exclusion mode, so that it goes
  // through the tunnel either way.
  if (isDNSRequest(*endpoint, configuration_->dnsServers)) return isInclusionMode();
  return isListed(*endpoint, configuration_->ips);
}

std::optional<NWInterface> FlowHandlingManager::networkInterface() const {
  const std::lock_guard lock(interfaceLock_);
  return networkInterface_;
}

void FlowHandlingManager::forget(const platform::UUID& handlerID) {
  const std::lock_guard lock(handlersLock_);
  // After a shutdown the table has been emptied already, and erasing an absent identifier does
  // nothing.
  activeHandlers_.erase(handlerID);
  returnMemoryOnceFlowsEbb();
}

// The allocator keeps what a burst of flows freed; a quarter of the burst left is the sign that it is over.
void FlowHandlingManager::returnMemoryOnceFlowsEbb() {
  // With a peak of 100 flows, 26 left is still too many (100 / 4 = 25) and 25 triggers the return.
  // The peak then restarts at 25, so nothing more happens until it has climbed to 64 again.
  if (mostHandlersSinceMemoryReturn_ < flowsWorthReturningMemory ||
      activeHandlers_.size() > mostHandlersSinceMemoryReturn_ / 4)
    return;
  mostHandlersSinceMemoryReturn_ = activeHandlers_.size();
  memoryQueue_.async(platform::returnFreeMemory);
}

void FlowHandlingManager::startMonitoring() {
  // In inclusion mode the target is fixed by the constructor, so only the tunnel's own monitor is
  // needed.
  if (!isInclusionMode()) {
    networkInterfaceMonitorTask_ = platform::spawn(queue_, [self = shared_from_this()] {
      return self->monitorNetworkInterface(networkInterfaceStream(self->vpnInterface_.name));
    });
  }
  vpnNetworkInterfaceMonitorTask_ = platform::spawn(queue_, [self = shared_from_this()] {
    return self->startVPNInterfaceMonitoring(interfaceStream(self->vpnInterface_.name));
  });
}

Task<void> FlowHandlingManager::monitorNetworkInterface(InterfaceStream updates) {
  // The first update stands apart because the start waits for it. The target is stored before the
  // event is set, so that a waiter finds it in place; the event is set even without an interface,
  // or the start would wait for ever.
  auto update = co_await updates.next();
  if (update) updateNetworkInterface(*update);
  didLookForTargetInterface_.set();
  if (!update) co_return;
  if (!*update) {
    log.error("No internet interface found before VPN with interface name {}.", vpnInterface_.name);
    // Ends this monitor for good, so an interface that turns up later isn't picked up.
    co_return onVpnUnavailable_();
  }
  log.info(
      "FlowHandlingManager initialised in exclusion mode with {} excluded apps, {} excluded IPs and internet "
      "interface {}.",
      configuration_->appIDs.size(), configuration_->ips.size(), (*update)->name);
  for (update = co_await updates.next(); update; update = co_await updates.next())
    updateNetworkInterface(*update);
}

void FlowHandlingManager::updateNetworkInterface(const std::optional<NWInterface>& interface) {
  // Keeps the last known target, so flows are still claimed during a gap between interfaces.
  if (!interface) return log.warning("Internet interface is nil, ignoring update.");
  {
    const std::lock_guard lock(interfaceLock_);
    networkInterface_ = interface;
  }
  log.info("Internet interface set to {}", interface->description());
}

Task<void> FlowHandlingManager::startVPNInterfaceMonitoring(InterfaceStream updates) {
  // Two layers of optional: an empty `update` means that the stream has ended, an empty `*update`
  // that the interface is gone.
  for (auto update = co_await updates.next(); update; update = co_await updates.next()) {
    if (*update) {
      log.info("VPN interface {} is back, cancelling timeout", vpnInterface_.name);
      cancelAndClear(vpnUnavailableTimeoutTask_);
    } else {
      log.warning("VPN interface {} is no longer available, starting {} seconds timeout...",
                  vpnInterface_.name, vpnUnavailableTimeout.count());
      startVpnUnavailableTimeout();
    }
  }
  // Without further updates nothing could report the interface back, so a pending countdown is
  // dropped.
  cancelAndClear(vpnUnavailableTimeoutTask_);
}

// The five seconds run from the first loss. Gone at 0 s and reported gone again at 3 s, the tunnel
// is given up at 5 s; gone at 0 s, back at 3 s and gone at 4 s, it is given up at 9 s.
void FlowHandlingManager::startVpnUnavailableTimeout() {
  // One that has fired still counts, until the interface is back.
  if (vpnUnavailableTimeoutTask_) return log.debug("VPN unavailable timeout already active, not restarting");
  vpnUnavailableTimeoutTask_ =
      platform::spawn(queue_, [self = shared_from_this()] { return self->awaitVpnUnavailableTimeout(); });
}

Task<void> FlowHandlingManager::awaitVpnUnavailableTimeout() {
  const Result<> slept = co_await platform::resultOf(platform::sleep(vpnUnavailableTimeout));
  if (!slept)
    co_return log.error("VPN interface timeout task error: {}", slept.error().localizedDescription());
  // A cancellation can arrive after the sleep has finished but before this resumes, so it is asked
  // for again; otherwise a tunnel that is just back would be reported as lost.
  const bool cancelled = co_await platform::isCancelled();
  if (cancelled) co_return;
  log.warning("VPN interface timeout expired, calling onVpnUnavailable");
  onVpnUnavailable_();
}

}  // namespace tavoro::ferrolite
