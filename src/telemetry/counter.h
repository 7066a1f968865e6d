#pragma once

#include <array>
#include <string_view>

#include "telemetry/observability_event.h"

namespace tavoro::telemetry {

/// A metric with one label of each of the enumerations `Values`. Calling it makes an event; it reports
/// nothing.
template <platform::RawRepresentable... Values>
struct Counter {
  std::string_view name;
  std::array<std::string_view, sizeof...(Values)> labelKeys{"status"};
  ObservabilityEventVersion version = ObservabilityEventVersion::v1;

  [[nodiscard]] ObservabilityEvent operator()(Values... values) const {
    ObservabilityEvent event{.name = std::string(name), .version = version};
    auto key = labelKeys.begin();
    (event.data.labels.emplace(*key++, rawValue(values)), ...);
    return event;
  }
};

}  // namespace tavoro::telemetry
