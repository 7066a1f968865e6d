#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/interception/firewall.h"
#include "platform/interception/flow_offer.h"
#include "platform/network/connection.h"

namespace tavoro::platform {

class PolicyRouting;
class SocketOwners;
class TCPInterceptor;
class UDPInterceptor;

/// Intercepts the new outbound flows of this network namespace, on every worker (see event_loop.h): each
/// reads its own queues and relays the flows that it finds there. Its calls block in part: await them on a
/// background queue, one at a time. The socket hooks, which know each process's program from its start, are
/// attached at the first start and stay until this is dropped.
class Interceptor {
 public:
  /// `tableFull` hears of a table of the socket hooks that is full, once for each.
  Interceptor(Firewall::Repair firewallRepair, std::function<void(const std::string& text)> tableFull)
      : firewallRepair_(std::move(firewallRepair)), tableFull_(std::move(tableFull)) {}

  /// Clears what a killed process left behind, and begins to offer flows. Throws, leaving the network as it
  /// was.
  Task<void> start(std::vector<TransportProtocol> protocols, FlowOffer offer);

  /// Ends the claimed flows and removes every rule and route. Safe to call when it is not running.
  Task<void> stop();

  /// What one worker reads.
  struct Worker {
    std::shared_ptr<TCPInterceptor> tcp;
    std::shared_ptr<UDPInterceptor> udp;
  };

 private:
  Task<void> removeRules();

  const Firewall::Repair firewallRepair_;
  const std::function<void(const std::string& text)> tableFull_;
  std::shared_ptr<SocketOwners> owners_;
  std::vector<Worker> workers_;
  std::shared_ptr<Firewall> firewall_;
  std::shared_ptr<PolicyRouting> routing_;
};

}  // namespace tavoro::platform
