/*
 * Holds the process-wide service that reported events go to, and builds the one that sends them
 * through a request performer.
 */
#include "telemetry/observability_env.h"

#include <nlohmann/json.hpp>

#include "foundation/qx_log.h"
#include "platform/dependencies/immortal.h"
#include "telemetry/observability_service_impl.h"

namespace tavoro::telemetry {

ObservabilityEnv& ObservabilityEnv::current() {
  static platform::Immortal<ObservabilityEnv> environment;
  return *environment;
}

void ObservabilityEnv::report(const ObservabilityEvent& event) {
  // The local pointer keeps the service alive during the call, even if another thread replaces it.
  if (const auto service = current().observabilityService()) service->report(event);
}

void ObservabilityEnv::setupWorld(std::shared_ptr<transport::RequestPerforming> requestPerformer) {
  const auto logFailure = [](const transport::DataTaskPtr&, const Result<nlohmann::json>& result) {
    if (!result)
      foundation::QXLog::error(result.error(), /*sendToExternal=*/true, "setupWorld(requestPerformer:)");
  };
  setObservabilityService(
      std::make_shared<ObservabilityServiceImpl>(std::move(requestPerformer), logFailure));
}

void ObservabilityEnv::setObservabilityService(std::shared_ptr<ObservabilityService> service) {
  // After the swap the parameter owns the old service, which is thus released only after mutate
  // has returned.
  service_.mutate([&](auto& held) { held.swap(service); });
}

}  // namespace tavoro::telemetry
