/*
 * Brings interception up and takes it down again. `start` makes a TCP and a UDP interceptor on
 * each worker's thread, starts them, clears old rules, and then installs routing and firewall; if
 * installing fails, it undoes everything through `stop` and rethrows. `stop` ends the interceptors
 * first and removes the rules after them. `routing_` tells whether there is anything to stop.
 */
#include "platform/interception/interceptor.h"

#include <algorithm>

#include "platform/files/files.h"
#include "platform/interception/hook_events.h"
#include "platform/interception/policy_routing.h"
#include "platform/interception/queue_choice.h"
#include "platform/interception/tcp_interceptor.h"
#include "platform/interception/udp_interceptor.h"
#include "platform/runtime/event_loop.h"
#include "platform/system/memory.h"

namespace tavoro::platform {
namespace {

std::vector<int> addressFamilies() {
  // Anything but "0", a missing file included, means IPv4 alone. IPv6 must stay last, because
  // `start` looks for it at the back of the list.
  if (readFile("/proc/sys/net/ipv6/conf/lo/disable_ipv6").value_or("") == "0\n") return {AF_INET, AF_INET6};
  return {AF_INET};
}

// These run on the worker's thread, so that what they make is served there.

Task<Interceptor::Worker> makeWorker(unsigned worker, std::vector<int> families,
                                     std::shared_ptr<SocketOwners> owners, std::shared_ptr<HookEvents> events,
                                     FlowOffer offer) {
  // Each worker reads the queues at its own offset: worker 2 has `firstTCPQueue + 2` and
  // `firstUDPQueue + 2`.
  co_return Interceptor::Worker{
      std::make_shared<TCPInterceptor>(firstTCPQueue + worker, worker, families, owners, offer),
      std::make_shared<UDPInterceptor>(firstUDPQueue + worker, worker, families, owners, events, offer)};
}

}  // namespace

Task<void> Interceptor::start(std::vector<TransportProtocol> protocols, FlowOffer offer) {
  const std::vector<int> families = addressFamilies();
  if (!owners_) {
    owners_ = std::make_shared<SocketOwners>(tableFull_);
    returnFreeMemory();  // Loading the hooks read megabytes of the kernel's type information.
  }
  const std::shared_ptr<SocketOwners> owners = owners_;

  // Only the holder of the queues may touch the rules: they might be a running instance's.
  const unsigned workerCount = std::min(platform::workerCount(), mostWorkers);
  const auto events = std::make_shared<HookEvents>(owners, workerCount);
  owners->divideAmong(workerCount);
  std::vector<Worker> workers;
  for (unsigned worker = 0; worker < workerCount; ++worker) {
    auto making = makeWorker(worker, families, owners, events, offer);
    workers.push_back(
        co_await runOn(DispatchQueue::worker(worker, "tavorovpn.interception"), std::move(making)));
  }
  // Stored once all are made, so a failure while making one leaves the members as they were.
  workers_ = std::move(workers);
  routing_ = std::make_shared<PolicyRouting>(families);
  for (const Worker& worker : workers_) {
    worker.tcp->start();
    worker.udp->start();
  }
  // With no firewall object yet, this clears whatever an earlier process left. It follows the
  // workers' start because of the rule about the queues above.
  co_await removeRules();

  FirewallSettings firewall{.protocols = std::move(protocols),
                            .workerCount = workerCount,
                            .isIPv6On = families.back() == AF_INET6,
                            .normalRouteFilter = owners->normalRouteFilter(),
                            .divertedFilter = owners->divertedFilter()};
  firewall_ = std::make_shared<Firewall>(std::move(firewall), firewallRepair_);
  std::optional<Error> problem;
  try {
    routing_->install();
    firewall_->install();
    co_return;
  } catch (const Error& error) {
    // A coroutine can't await inside a catch block, so the error is kept until `stop` has
    // finished.
    problem = error;
  }
  co_await stop();
  throw Error(*problem);
}

Task<void> Interceptor::stop() {
  if (!routing_) co_return;
  // The rules are still in place here, so that resets of open connections can reach their
  // applications.
  for (const Worker& worker : workers_) {
    co_await worker.tcp->stop();
    co_await worker.udp->stop();
  }
  // Needs `firewall_` and `routing_`, which are therefore dropped only afterwards.
  co_await removeRules();
  workers_.clear();
  firewall_.reset();
  routing_.reset();
}

Task<void> Interceptor::removeRules() {
  // The firewall's own removal also stops it watching, or it would put the rules back. `routing_`
  // must be set in either case.
  if (firewall_) {
    co_await firewall_->remove();
  } else {
    Firewall::removeAll();
  }
  co_await routing_->remove();
}

}  // namespace tavoro::platform
