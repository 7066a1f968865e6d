#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app_core/statistics/stat_model.h"

namespace tavoro::app_core {

/// What the filter of ads, trackers and malware has done. New statistics arrive as a new model.
struct BlockwellModel {
  std::int64_t trackersCount = 0;
  std::int64_t adsCount = 0;
  /// In bytes.
  std::uint64_t dataSaved = 0;
  bool enabled = false;

  static BlockwellModel zero(bool enabled) { return {.enabled = enabled}; }
  /// A sample for previews.
  static BlockwellModel random();

  BlockwellModel copy(bool isEnabled) const { return {trackersCount, adsCount, dataSaved, isEnabled}; }

  StatModel ads() const;
  StatModel trackers() const;
  StatModel data() const;

  std::string debugDescription() const;

  /// Models are equal when they display the same, even if their counts differ.
  bool operator==(const BlockwellModel& other) const;
};

/// How new statistics are announced on the default notification center.
struct BlockwellStatsNotification {
  static constexpr std::string_view name = "tavorovpn.localagent.blockwellstats";

  BlockwellModel data;
};

}  // namespace tavoro::app_core
