/*
 * Combines a value that is already formatted with a localized caption and tooltip. The count of
 * ads or trackers only selects the caption's plural form; the value is shown as it was passed.
 */
#include "app_core/statistics/stat_model.h"

#include <algorithm>
#include <utility>

#include "strings/localizable.h"

namespace tavoro::app_core {
namespace {

// A line break in a translation becomes one space, which leaves it to the view to break the
// caption where the width requires.
std::string onOneLine(std::string text) {
  std::ranges::replace(text, '\n', ' ');
  return text;
}

}  // namespace

StatModel StatModel::ads(std::string value, std::int64_t count, bool isEnabled) {
  return {std::move(value), onOneLine(Localizable::blockwellStatsAdsBlocked(count)),
          Localizable::blockwellStatsHintAds(), isEnabled};
}

StatModel StatModel::trackers(std::string value, std::int64_t count, bool isEnabled) {
  return {std::move(value), onOneLine(Localizable::blockwellStatsTrackersStopped(count)),
          Localizable::blockwellStatsHintTrackers(), isEnabled};
}

StatModel StatModel::data(std::string value, bool isEnabled) {
  return {std::move(value), onOneLine(Localizable::blockwellStatsDataSaved()),
          Localizable::blockwellStatsHintData(), isEnabled};
}

}  // namespace tavoro::app_core
