#pragma once

#include <vector>

#include "foundation/atomic.h"
#include "telemetry/observability_event.h"

namespace tavoro::telemetry {

/// One entry for each distinct event, in the order of their first reports. Safe from any thread.
class ObservabilityAggregator {
 public:
  /// An event that is already there adds one to its entry, whatever its own value.
  void aggregate(const ObservabilityEvent& event);

  std::vector<ObservabilityEvent> aggregatedEvents() const { return events_.value(); }
  bool isEmpty() const;

  /// Empties the list and returns what it held, in one step.
  std::vector<ObservabilityEvent> clear();

 private:
  foundation::Atomic<std::vector<ObservabilityEvent>> events_;
};

}  // namespace tavoro::telemetry
