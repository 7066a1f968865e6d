#pragma once

#include "telemetry/observability_event.h"

namespace tavoro::telemetry {

class ObservabilityService {
 public:
  virtual ~ObservabilityService() = default;

  /// Never fails and never waits. Safe from any thread.
  virtual void report(const ObservabilityEvent& event) = 0;
};

}  // namespace tavoro::telemetry
