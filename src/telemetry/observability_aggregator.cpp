/*
 * Adds up equal events in a list until clear takes them out.
 */
#include "telemetry/observability_aggregator.h"

#include <algorithm>
#include <utility>

namespace tavoro::telemetry {

void ObservabilityAggregator::aggregate(const ObservabilityEvent& event) {
  // Search and change share one mutate call, so two threads reporting the same new event cannot
  // both append it.
  events_.mutate([&](auto& events) {
    const auto entry = std::ranges::find_if(events, [&](const auto& known) { return known.isSameAs(event); });
    if (entry == events.end())
      events.push_back(event);
    else
      *entry = entry->increment();
  });
}

bool ObservabilityAggregator::isEmpty() const {
  return events_.transform([](const auto& events) { return events.empty(); });
}

// An event reported meanwhile lands either in the returned list or in the emptied one.
std::vector<ObservabilityEvent> ObservabilityAggregator::clear() {
  return events_.mutate([](auto& events) { return std::exchange(events, {}); });
}

}  // namespace tavoro::telemetry
