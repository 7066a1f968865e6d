/*
 * Starts split tunnelling in stages and passes new flows to the manager that results. A start
 * reads the configuration, applies the network settings, then in a spawned task asks for the
 * tunnel's interface name and builds the manager, which the provider adopts on the main queue. A
 * stop can come at any stage: it sets `isStopping_`, which is not reset, so a manager that arrives
 * later is shut down instead of adopted. The mutex guards that flag and the manager pointer, and
 * is released before the manager is called.
 */
#include "ferrolite/ferrolite_transparent_proxy_provider.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "ferrolite/configuration_warnings.h"
#include "ferrolite/control/ferrolite_error.h"
#include "ferrolite/control/log.h"
#include "ferrolite/control/wireguard_xpc_client.h"
#include "ferrolite/flow_handling_manager.h"
#include "platform/dependencies/dependencies.h"

namespace tavoro::ferrolite {
namespace {

using platform::DispatchQueue;
using platform::NEProviderStopReason;
using Settings = platform::NETransparentProxyNetworkSettings;

enum class Rules { include, exclude };

// The same two protocol-only rules go into one list or the other, and the other list keeps its
// default. `include` has the flows offered to the provider; `exclude` withdraws them.
Settings proxyNetworkSettings(Rules rules) {
  Settings settings{.tunnelRemoteAddress = "127.0.0.1"};
  (rules == Rules::include ? settings.includedNetworkRules : settings.excludedNetworkRules) = {
      {platform::TransportProtocol::tcp}, {platform::TransportProtocol::udp}};
  return settings;
}

// Only two reasons have names here; each other value is logged as "none".
std::string_view nameOf(NEProviderStopReason reason) {
  if (reason == NEProviderStopReason::userInitiated) return "userInitiated";
  return reason == NEProviderStopReason::providerFailed ? "providerFailed" : "none";
}

/// A person writes the configuration, and a mistake in it would send traffic the wrong way unseen, so whoever
/// started the program is told as well as the log.
void warnOfMistakes(const nlohmann::json& dictionary) {
  for (const std::string& warning : configurationWarnings(dictionary)) {
    log.warning("{}", warning);
    std::fprintf(stderr, "%s: warning: %s\n", program_invocation_short_name, warning.c_str());
  }
}

Result<FerroliteProviderConfiguration> readConfiguration(
    const platform::NEVPNProtocol* protocolConfiguration) {
  const Error notFound = FerroliteError::noConfigurationFound;
  // A null pointer stays null through the cast, so a missing configuration, one of another kind
  // and one without a dictionary all end as `noConfigurationFound`.
  const auto* protocol = dynamic_cast<const platform::NETunnelProviderProtocol*>(protocolConfiguration);
  if (protocol == nullptr || !protocol->providerConfiguration) return failure(notFound);
  // Comes before parsing, so that the warnings are given even for a configuration that then fails
  // to parse.
  warnOfMistakes(*protocol->providerConfiguration);
  try {
    return FerroliteProviderConfiguration::from(*protocol->providerConfiguration);
  } catch (const Error& error) {
    log.error("Failed to parse provider configuration: {}", error.localizedDescription());
    return failure(notFound.causedBy(error));
  }
}

// Failures come back as results, not exceptions, because `finishStart` has to hand them to the
// completion handler on the main queue.
Task<Result<std::shared_ptr<FlowHandlingManager>>> makeManager(FerroliteProviderConfiguration configuration,
                                                               std::function<void()> onVpnUnavailable) {
  const auto getInterfaceName = platform::dependency<TunnelInterfaceNameKey>();
  const Result<std::string> name = co_await platform::resultOf(getInterfaceName());
  if (!name) {
    log.error("Failed to fetch VPN interface name: {}", name.error().localizedDescription());
    co_return failure(name.error());
  }
  log.info("VPN interface name: {}", *name);
  auto making = FlowHandlingManager::make(*name, std::move(configuration), std::move(onVpnUnavailable));
  const auto manager = co_await platform::resultOf(std::move(making));
  if (!manager) {
    log.error("Failed to initialize flow handling manager: {}", manager.error().localizedDescription());
    co_return manager;
  }
  // Whoever waits for the start relies on the very next flow being judged.
  co_await (*manager)->waitForTargetInterface();
  co_return manager;
}

}  // namespace

// The manager's monitor tasks hold it strongly, so dropping this pointer alone would leave them
// running.
FerroliteTransparentProxyProvider::~FerroliteTransparentProxyProvider() {
  if (flowHandlingManager_) flowHandlingManager_->shutdown();
}

void FerroliteTransparentProxyProvider::startProxy(Completion completionHandler) {
  const auto configuration = readConfiguration(context().protocolConfiguration.get());
  if (!configuration) return completionHandler(configuration.error());

  log.info("Starting proxy provider.");
  // Copies the configuration, since the local one is gone by the time a later callback runs, and
  // holds the provider weakly.
  auto onApplied = [provider = weak_from_this(), configuration = *configuration,
                    completionHandler](std::optional<Error> error) {
    if (error) {
      log.error("Failed to set tunnel network settings: {}", error->localizedDescription());
      return completionHandler(error);
    }
    log.info("Successfully set tunnel network settings.");
    if (provider.expired()) {
      log.error("Cannot continue setting up the flow handling manager since self is nil.");
      return completionHandler(FerroliteError::unexpectedError);
    }
    // `finishStart` is static and gets the weak pointer by value, so the wait for the tunnel,
    // which has no limit, doesn't keep the provider alive.
    platform::spawn([=] { return finishStart(provider, configuration, completionHandler); });
  };
  context().setTunnelNetworkSettings(proxyNetworkSettings(Rules::include), std::move(onApplied));
}

Task<void> FerroliteTransparentProxyProvider::finishStart(WeakProvider provider,
                                                          FerroliteProviderConfiguration configuration,
                                                          Completion completionHandler) {
  // The manager may call this on any thread, so it hops to the main queue before it touches the
  // provider.
  const std::function<void()> onVpnUnavailable = [provider] {
    DispatchQueue::main().async([provider] {
      if (const auto self = provider.lock()) self->handleVpnUnavailable();
    });
  };
  const auto manager = co_await makeManager(std::move(configuration), onVpnUnavailable);
  DispatchQueue::main().async([provider, manager, completionHandler] {
    if (!manager) return completionHandler(manager.error());
    const auto self = provider.lock();
    // A provider that is gone or stopping can't take the manager, which would otherwise run on
    // with nobody to shut it down. The start still completes without an error in that case.
    if (!self || !self->adopt(*manager)) (*manager)->shutdown();
    completionHandler(std::nullopt);
  });
}

// Flag and pointer are handled under one lock. Either this runs first and `stopProxy` finds the
// manager in the field, or the stop runs first and this returns false, leaving the shutdown to the
// caller.
bool FerroliteTransparentProxyProvider::adopt(std::shared_ptr<FlowHandlingManager> manager) {
  const std::lock_guard lock(mutex_);
  if (!isStopping_) flowHandlingManager_ = std::move(manager);
  return !isStopping_;
}

void FerroliteTransparentProxyProvider::stopProxy(NEProviderStopReason reason,
                                                  std::function<void()> completionHandler) {
  std::unique_lock lock(mutex_);
  const bool wasStopping = std::exchange(isStopping_, true);
  // Taking the pointer out means that one stop alone shuts the manager down. A second stop finds
  // null and just completes.
  const auto manager = std::exchange(flowHandlingManager_, nullptr);
  lock.unlock();
  if (!wasStopping) log.debug("Stopping proxy provider with reason: {}", nameOf(reason));
  if (manager) manager->shutdown();
  completionHandler();
}

bool FerroliteTransparentProxyProvider::handleNewFlow(std::shared_ptr<platform::NEAppProxyFlow> flow) {
  std::unique_lock lock(mutex_);
  // The copy keeps the manager alive if a stop empties the field meanwhile. `start` then sees the
  // shutdown and stops the relay at once.
  const auto manager = flowHandlingManager_;
  lock.unlock();
  if (!manager) {
    log.error("Flow Handling helper is not available.");
    return false;
  }
  const std::shared_ptr<FlowHandler> handler = manager->handler(flow);
  if (handler) manager->start(handler);
  // False leaves the flow to its normal route; true claims it, so it is returned only for a flow
  // that has a relay.
  return handler != nullptr;
}

void FerroliteTransparentProxyProvider::handleVpnUnavailable() {
  // The stop waits for the settings callback, so the exclusion is asked for before the manager
  // goes away. It goes ahead even when the callback carries an error, which is only logged.
  auto stop = [provider = weak_from_this()](std::optional<Error> error) {
    DispatchQueue::main().async([provider, error] {
      if (error)
        log.error("Failed to set tunnel network settings before stopping: {}", error->localizedDescription());
      if (const auto self = provider.lock()) self->stopProxy(NEProviderStopReason::providerFailed, [] {});
    });
  };
  context().setTunnelNetworkSettings(proxyNetworkSettings(Rules::exclude), std::move(stop));
}

}  // namespace tavoro::ferrolite
