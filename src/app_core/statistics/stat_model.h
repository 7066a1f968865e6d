#pragma once

#include <cstdint>
#include <string>

namespace tavoro::app_core {

/// One statistic as it is displayed.
struct StatModel {
  std::string value;
  /// The caption under the value, on one line.
  std::string title;
  /// The tooltip.
  std::string help;
  bool isEnabled = true;

  /// `count` chooses the title's plural form.
  static StatModel ads(std::string value, std::int64_t count, bool isEnabled);
  static StatModel trackers(std::string value, std::int64_t count, bool isEnabled);
  static StatModel data(std::string value, bool isEnabled);

  /// What is shown before any statistics are known.
  static StatModel emptyAds() { return ads(noValue, 0, true); }
  static StatModel emptyTrackers() { return trackers(noValue, 0, true); }
  static StatModel emptyData() { return data(noValue, true); }

  bool operator==(const StatModel&) const = default;

 private:
  static constexpr const char* noValue = "–";
};

}  // namespace tavoro::app_core
