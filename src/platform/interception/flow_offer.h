#pragma once

#include <functional>
#include <memory>

#include "platform/network_extension/app_proxy_flow.h"

namespace tavoro::platform {

/// Offers a new flow to the provider, and says whether it was claimed.
using FlowOffer = std::function<bool(std::shared_ptr<NEAppProxyFlow>)>;

}  // namespace tavoro::platform
