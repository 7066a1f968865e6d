#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/network_extension/app_proxy_flow.h"
#include "platform/network_extension/network_settings.h"
#include "platform/network_extension/vpn_protocol.h"

namespace tavoro::platform {

enum class NEProviderStopReason { none = 0, userInitiated = 1, providerFailed = 2 };

/// What the system gives to a provider.
struct NEProviderContext {
  using Completion = std::function<void(std::optional<Error>)>;

  std::shared_ptr<const NEVPNProtocol> protocolConfiguration;

  /// Puts the settings in place. Safe from any thread; completes once, on any thread.
  std::function<void(const NETransparentProxyNetworkSettings&, Completion)> setTunnelNetworkSettings;
};

/// The base of a transparent proxy. The system owns it through a `shared_ptr` and calls it from any thread.
class NETransparentProxyProvider {
 public:
  explicit NETransparentProxyProvider(NEProviderContext context) : context_(std::move(context)) {}
  virtual ~NETransparentProxyProvider() = default;

  virtual void startProxy(NEProviderContext::Completion completionHandler) = 0;
  virtual void stopProxy(NEProviderStopReason reason, std::function<void()> completionHandler) = 0;

  /// Says at once whether the provider claims the flow. A declined flow takes its normal route.
  virtual bool handleNewFlow(std::shared_ptr<NEAppProxyFlow> flow) = 0;

 protected:
  const NEProviderContext& context() const { return context_; }

 private:
  NEProviderContext context_;
};

}  // namespace tavoro::platform
