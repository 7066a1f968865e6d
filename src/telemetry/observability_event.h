#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/coding/raw_value.h"

namespace tavoro::telemetry {

enum class ObservabilityEventVersion { v1 = 1, v2 = 2 };

constexpr auto rawValues(ObservabilityEventVersion) {
  return platform::rawIntegers({ObservabilityEventVersion::v1, ObservabilityEventVersion::v2});
}

/// Label texts by their keys.
using Labels = std::map<std::string, std::string>;

struct PayloadWithValueAndLabels {
  std::int64_t value = 1;
  Labels labels;

  static void codingFields(auto& self, auto& field) {
    field("Value", self.value);
    field("Labels", self.labels);
  }
};

/// The current date in whole seconds since 1970; 0 for one before that, or one that does not fit.
std::uint64_t currentTimestamp();

/// A count of one thing that happened. The counters under events/ make them.
struct ObservabilityEvent {
  std::uint64_t timestamp = currentTimestamp();
  std::string name;
  ObservabilityEventVersion version = ObservabilityEventVersion::v1;
  PayloadWithValueAndLabels data;

  /// The event with one more, unless it is at the maximum, and the current time.
  [[nodiscard]] ObservabilityEvent increment() const;

  /// Whether both count the same thing: time and value take no part.
  bool isSameAs(const ObservabilityEvent& event) const;

  static void codingFields(auto& self, auto& field) {
    field("Timestamp", self.timestamp);
    field("Name", self.name);
    field("Version", self.version);
    field("Data", self.data);
  }
};

/// One batch.
struct Metrics {
  std::vector<ObservabilityEvent> metrics;

  static void codingFields(auto& self, auto& field) { field("Metrics", self.metrics); }
};

}  // namespace tavoro::telemetry
