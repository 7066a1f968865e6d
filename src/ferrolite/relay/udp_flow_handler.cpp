/*
 * Relays the datagrams of one application socket, giving each remote endpoint its own connection
 * when its first datagram is read. A started relay opens the flow, hands out batches until a read
 * fails, comes back empty or finds the relay cleaned up, then lets unsent datagrams drain for a
 * moment. The mutable state is touched only by coroutines on one queue and so has no lock, but it
 * may have changed after each co_await. The normal end, a stop and the drain limit all lead to the
 * same cleanup, which takes effect once.
 */
#include "ferrolite/relay/udp_flow_handler.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "ferrolite/control/log.h"
#include "ferrolite/relay/endpoint_rules.h"
#include "ferrolite/relay/flow_adapters.h"
#include "ferrolite/relay/udp_destination.h"

namespace tavoro::ferrolite {

using platform::NWEndpoint;
using platform::NWInterface;

namespace {

enum class Route { tunnel, target, normal };

// The DNS test comes first, so a DNS request takes the tunnel whether or not its address is
// listed. With All every other endpoint is a target; only an endpoint missing from the list of
// Only gives the normal route.
Route routeOf(const NWEndpoint& endpoint, const StringSet& dnsServers, const EndpointForwardingMode& mode) {
  if (isDNSRequest(endpoint, dnsServers)) return Route::tunnel;
  const auto* only = std::get_if<Only>(&mode);
  return only == nullptr || isListed(endpoint, *only->ips) ? Route::target : Route::normal;
}

}  // namespace

UDPFlowHandler::UDPFlowHandler(std::shared_ptr<platform::NEAppProxyUDPFlow> udpFlow,
                               NWInterface targetInterface, NWInterface vpnInterface,
                               std::shared_ptr<const StringSet> dnsServers,
                               EndpointForwardingMode endpointForwardingMode)
    : udpFlow_(std::move(udpFlow)),
      targetInterface_(std::move(targetInterface)),
      vpnInterface_(std::move(vpnInterface)),
      dnsServers_(std::move(dnsServers)),
      endpointForwardingMode_(std::move(endpointForwardingMode)),
      queue_("tavorovpn.ferrolite.udp-" + id().uuidString()) {
  // What would only be sent on by the normal route goes so from the application's own socket, and no time is
  // spent relaying it. This must hold from the flow's first datagram, before the relay starts, so that a
  // destination never sees the application's datagrams come from two ports.
  udpFlow_->leaveToNormalRoute(
      [dnsServers = dnsServers_, mode = endpointForwardingMode_](const NWEndpoint& to) {
        // The rule owns its copies of the set's pointer and the mode, so it doesn't depend on the
        // handler's lifetime.
        return routeOf(to, *dnsServers, mode) == Route::normal;
      });
  log.debug("UDP flow handler initialized for interface {}", targetInterface_.name);
}

void UDPFlowHandler::start(std::function<void()> onClose) {
  // The coroutine's shared pointer keeps the handler alive until the relay ends, so the handler
  // must already be owned by one.
  platform::spawn(queue_, [self = shared_from_this(), onClose = std::move(onClose)]() mutable -> Task<void> {
    // Tested on the queue, so that of two starts at once one wins; the other's onClose is dropped
    // uncalled.
    if (std::exchange(self->didStart_, true)) co_return;
    self->onClose_ = std::move(onClose);
    co_await self->run();
  });
}

Task<void> UDPFlowHandler::stop() {
  // Cleaning on the queue keeps it from running in the middle of another coroutine's step.
  const platform::TaskHandle cleaning = platform::spawn(queue_, [self = shared_from_this()]() -> Task<void> {
    if (self->didStart_) self->cleanup();
    co_return;
  });
  // This waits for the cleanup alone. The relay coroutine may still be suspended, and leaves once
  // it resumes and sees didCleanup_.
  return cleaning.wait();
}

std::optional<NWInterface> UDPFlowHandler::requiredInterface(const NWEndpoint& endpoint) const {
  switch (routeOf(endpoint, *dnsServers_, endpointForwardingMode_)) {
    case Route::tunnel:
      return vpnInterface_;
    case Route::target:
      return targetInterface_;
    case Route::normal:
      return std::nullopt;
  }
  return std::nullopt;
}

Task<void> UDPFlowHandler::run() {
  const Result<> opened = co_await universalOpen(*udpFlow_, std::nullopt);
  if (opened) {
    const std::optional<NWEndpoint> local = universalLocalEndpoint(*udpFlow_);
    log.debug("UDP flow opened successfully, local endpoint: {}", local ? local->description() : "none");
    co_await forwardDatagrams();
    co_await linger();
  } else {
    log.error("UDP flow handler error: {}", opened.error().localizedDescription());
  }
  // Reached after a failed open too, so onClose_ is called either way. After a stop or the drain
  // limit it does nothing.
  cleanup();
}

Task<void> UDPFlowHandler::forwardDatagrams() {
  const auto executor = co_await boost::asio::this_coro::executor;
  while (!didCleanup_) {
    Result<std::vector<platform::Datagram>> batch = co_await universalReadDatagrams(*udpFlow_);
    // The flag is tested again because cleanup may have run during the read. Destinations added
    // after that would stay in the map, as cleanup doesn't run twice.
    if (!batch || batch->empty() || didCleanup_) co_return;
    for (platform::Datagram& datagram : *batch) {
      // Nothing suspends within the batch, so no cleanup can come between, and the returned
      // reference is used before the map can change.
      ensureConnectionTask(datagram.endpoint).enqueue(std::move(datagram.data));
    }
    // In a flood no read ever waits, and the send loops and a stop would never get their turn.
    co_await boost::asio::post(executor, boost::asio::use_awaitable);
  }
}

Task<void> UDPFlowHandler::linger() {
  // Holds its own shared pointers, because cleanup may empty the map while this waits.
  std::vector<std::shared_ptr<UDPDestination>> busy;
  for (const auto& destination : destinations_ | std::views::values) {
    if (destination->hasUnsentDatagrams()) busy.push_back(destination);
  }
  if (busy.empty()) co_return;
  // One limit covers all the waits, since it starts before the first: ten busy destinations get
  // one second together, not ten.
  const platform::TaskHandle timeout = platform::spawn(queue_, [self = shared_from_this()]() -> Task<void> {
    co_await platform::sleep(lingerTime);
    self->cleanup();
  });
  for (const auto& destination : busy) co_await destination->waitUntilSent();
  // Once all is sent, the sleeping task need not hold the handler for the rest of its second.
  timeout.cancel();
}

UDPDestination& UDPFlowHandler::ensureConnectionTask(const NWEndpoint& endpoint) {
  if (const auto known = destinations_.find(endpoint); known != destinations_.end()) return *known->second;
  // Each insertion is preceded by this test and adds one entry, so the size can't skip past the
  // limit. At 4096 entries 256 are closed, and the new one makes 3841.
  if (destinations_.size() == mostOpenDestinations) closeIdlestDestinations();
  const std::optional<NWInterface> interface = requiredInterface(endpoint);
  const auto destination = std::make_shared<UDPDestination>(udpFlow_, endpoint, interface, queue_);
  log.debug("Using {} interface for {}", interface ? interface->name : "default", destination->name());
  destinations_.emplace(endpoint, destination);
  destination->start();
  log.debug("Started connection lifecycle task for {}", destination->name());
  return *destination;
}

void UDPFlowHandler::closeIdlestDestinations() {
  std::vector<std::pair<std::chrono::steady_clock::time_point, NWEndpoint>> uses;
  uses.reserve(destinations_.size());
  for (const auto& [endpoint, destination] : destinations_)
    uses.emplace_back(destination->lastUse(), endpoint);
  // Pairs compare by time first, so the longest unused come to the front.
  std::ranges::sort(uses);
  // Shrinks the list only because the caller comes here with a full map: 4096 entries become 256.
  uses.resize(mostOpenDestinations / 16);
  // Each key was just read from the map with nothing suspended since, so extract finds it. The
  // extracted node keeps the destination alive until its cancel returns.
  for (const auto& [lastUse, endpoint] : uses) destinations_.extract(endpoint).mapped()->cancel();
}

void UDPFlowHandler::cleanup() {
  if (std::exchange(didCleanup_, true)) return;
  // Emptying the member first means that a relay coroutine resuming later finds no destinations to
  // wait for.
  const auto ending = std::exchange(destinations_, {});
  const auto destinations = ending | std::views::values;
  log.debug("Cleaning up {} connection lifecycle tasks and {} data forwarding task pairs", ending.size(),
            std::ranges::count_if(destinations, &UDPDestination::hasForwardingTasks));
  // One cancel ends a destination's loops, channel and connection; the lines go kind by kind.
  for (const auto& destination : destinations) {
    destination->cancel();
    if (destination->hasForwardingTasks())
      log.debug("Cancelled data forwarding tasks for endpoint {}", destination->name());
  }
  for (const auto& destination : destinations)
    log.debug("Finished send channel for endpoint {}", destination->name());
  for (const auto& destination : destinations)
    log.debug("Cancelled connection lifecycle task for endpoint {}", destination->name());
  udpFlow_->closeRead(std::nullopt);
  udpFlow_->closeWrite(std::nullopt);
  // The callback is taken out before the call and destroyed after it, which frees whatever it
  // captured, even a pointer to this handler.
  if (onClose_) std::exchange(onClose_, nullptr)();
  log.debug("UDP flow handler cleanup completed");
}

}  // namespace tavoro::ferrolite
