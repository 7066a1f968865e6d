/*
 * Supplies the time stamp, the adding up and the comparison of events.
 */
#include "telemetry/observability_event.h"

#include <limits>

#include "platform/runtime/clock.h"

namespace tavoro::telemetry {

std::uint64_t currentTimestamp() {
  const double seconds = platform::currentDate().time_since_epoch().count();
  // Converting a double outside the target's range is undefined, hence the check first; NaN fails
  // it too and gives 0.
  return seconds >= 0 && seconds < 0x1p64 ? static_cast<std::uint64_t>(seconds) : 0;
}

ObservabilityEvent ObservabilityEvent::increment() const {
  // The timestamp is left out so that its default initializer takes the current time.
  ObservabilityEvent next{.name = name, .version = version, .data = data};
  if (data.value < std::numeric_limits<std::int64_t>::max()) ++next.data.value;
  return next;
}

bool ObservabilityEvent::isSameAs(const ObservabilityEvent& event) const {
  return name == event.name && version == event.version && data.labels == event.data.labels;
}

}  // namespace tavoro::telemetry
