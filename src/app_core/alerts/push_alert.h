#pragma once

#include <functional>
#include <memory>

#include "app_core/alerts/system_alert.h"
#include "app_core/clients/dependency_client.h"

namespace tavoro::app_core {

/// Hands an alert to the application's presenter.
struct PushAlertKey : DependencyClient<PushAlertKey, std::function<void(std::shared_ptr<SystemAlert>)>> {
  static Value testValue() {
    return [](const std::shared_ptr<SystemAlert>&) {};
  }
};

}  // namespace tavoro::app_core
