#pragma once

#include <memory>
#include <vector>

#include "platform/interception/flow_offer.h"
#include "platform/network/connection.h"

namespace tavoro::platform {

class PolicyRouting;
class TCPInterceptor;
class UDPInterceptor;

/// Intercepts the new outbound flows of this network namespace. Its calls block in part: await them on a
/// background queue, one at a time.
class Interceptor {
 public:
  /// Clears what a killed process left behind, and begins to offer flows. Throws, leaving the network as it
  /// was.
  Task<void> start(std::vector<TransportProtocol> protocols, FlowOffer offer);

  /// Ends the claimed flows and removes every rule and route. Safe to call when it is not running.
  Task<void> stop();

 private:
  Task<void> removeRules();

  std::shared_ptr<TCPInterceptor> tcp_;
  std::shared_ptr<UDPInterceptor> udp_;
  std::shared_ptr<PolicyRouting> routing_;
};

}  // namespace tavoro::platform
