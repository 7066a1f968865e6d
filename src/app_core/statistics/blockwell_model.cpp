/*
 * Turns raw blocking counts into the three statistics on display, and compares models through that
 * displayed form. The formatters shorten the numbers, while the full counts go along to choose the
 * plural of the captions.
 */
#include "app_core/statistics/blockwell_model.h"

#include <random>

#include <fmt/core.h>

#include "app_core/statistics/stats_formatting.h"

namespace tavoro::app_core {

BlockwellModel BlockwellModel::random() {
  std::random_device source;
  return {.trackersCount = std::uniform_int_distribution<std::int64_t>(0, 1'000)(source),
          .adsCount = std::uniform_int_distribution<std::int64_t>(0, 1'000'000'000)(source),
          .dataSaved = std::uniform_int_distribution<std::uint64_t>(0, 100'000'000'000'000)(source),
          .enabled = true};
}

StatModel BlockwellModel::ads() const {
  return StatModel::ads(BlockwellStatsNumberFormatter::string(adsCount), adsCount, enabled);
}

StatModel BlockwellModel::trackers() const {
  return StatModel::trackers(BlockwellStatsNumberFormatter::string(trackersCount), trackersCount, enabled);
}

StatModel BlockwellModel::data() const {
  return StatModel::data(byteCountText(dataSaved), enabled);
}

std::string BlockwellModel::debugDescription() const {
  return fmt::format("BlockwellModel(trackersCount: {}, adsCount: {}, dataSaved: {}, enabled: {})",
                     trackersCount, adsCount, dataSaved, enabled);
}

// With 12,310 and 12,340 ads both values read "12.3 K", so the models are equal if the captions
// match too. A different `enabled` makes them unequal, because each statistic carries it. Both
// sides are formatted anew at each comparison.
bool BlockwellModel::operator==(const BlockwellModel& other) const {
  return ads() == other.ads() && trackers() == other.trackers() && data() == other.data();
}

}  // namespace tavoro::app_core
