#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/network_extension/transparent_proxy_provider.h"

namespace tavoro::ferrolite {

class FlowHandlingManager;
struct FerroliteProviderConfiguration;

/// The split-tunnelling provider: has every outbound TCP and UDP flow offered to it, and hands each to a
/// `FlowHandlingManager`. When the tunnel stays away it has the flows excluded again and stops itself, for
/// good.
///
/// Make it with `make_shared`. None of its asynchronous steps keeps it alive.
class FerroliteTransparentProxyProvider
    : public platform::NETransparentProxyProvider,
      public std::enable_shared_from_this<FerroliteTransparentProxyProvider> {
 public:
  using Completion = platform::NEProviderContext::Completion;

  using NETransparentProxyProvider::NETransparentProxyProvider;
  ~FerroliteTransparentProxyProvider() override;

  /// Completes once: at once without a valid configuration, and otherwise as a rule on the main queue, when
  /// the tunnel's interface exists, however long that takes. A failed start leaves the network settings in
  /// place.
  void startProxy(Completion completionHandler) override;

  /// Completes at once, while the relays are still being stopped. A start that is under way runs on, to no
  /// effect.
  void stopProxy(platform::NEProviderStopReason reason, std::function<void()> completionHandler) override;

  bool handleNewFlow(std::shared_ptr<platform::NEAppProxyFlow> flow) override;

 private:
  using WeakProvider = std::weak_ptr<FerroliteTransparentProxyProvider>;

  static Task<void> finishStart(WeakProvider provider, FerroliteProviderConfiguration configuration,
                                Completion completionHandler);

  /// False once the provider is stopping.
  bool adopt(std::shared_ptr<FlowHandlingManager> manager);
  void handleVpnUnavailable();

  std::mutex mutex_;
  std::shared_ptr<FlowHandlingManager> flowHandlingManager_;
  bool isStopping_ = false;
};

}  // namespace tavoro::ferrolite
