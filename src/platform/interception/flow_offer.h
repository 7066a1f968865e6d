#pragma once

#include <functional>
#include <memory>

#include "platform/network_extension/app_proxy_flow.h"

namespace tavoro::platform {

/// How new flows are offered to the provider. Safe from any thread.
struct FlowOffer {
  /// Offers the flow, and says whether it was claimed.
  std::function<bool(std::shared_ptr<NEAppProxyFlow>)> isClaimed;

  /// Until its start has completed, the provider declines flows that it would otherwise claim.
  std::function<bool()> hasProviderStarted;
};

}  // namespace tavoro::platform
