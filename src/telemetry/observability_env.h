#pragma once

#include <memory>

#include "foundation/atomic.h"
#include "telemetry/observability_service.h"

namespace tavoro::transport {
class RequestPerforming;
}

namespace tavoro::telemetry {

/// The entry of telemetry. Safe from any thread.
///
///     ObservabilityEnv::current().setupWorld(apiService);
///     ObservabilityEnv::report(tokenRefreshFailureTotal(AuthenticationState::authenticated));
class ObservabilityEnv {
 public:
  /// The process's environment, which has no service at first.
  static ObservabilityEnv& current();

  /// Hands the event to the current environment's service; without one it is dropped.
  static void report(const ObservabilityEvent& event);

  /// Replaces the service by one that posts through `requestPerformer` every 15 seconds, while the main queue
  /// runs, and logs its failures.
  void setupWorld(std::shared_ptr<transport::RequestPerforming> requestPerformer);

  std::shared_ptr<ObservabilityService> observabilityService() const { return service_.value(); }
  void setObservabilityService(std::shared_ptr<ObservabilityService> service);

 private:
  foundation::Atomic<std::shared_ptr<ObservabilityService>> service_;
};

}  // namespace tavoro::telemetry
