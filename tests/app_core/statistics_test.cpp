/*
 * Checks how blocking statistics are turned into text and how they reach their readers. Counts and
 * byte sizes are tested through tables at the points where rounding changes the digits or the
 * unit. The models build on that text, since two of them are equal when they would look the same.
 * The provider takes its values from posted notifications and offers both the latest one and a
 * stream of them.
 */
#include <gmock/gmock.h>

#include "app_core/statistics/blockwell_stats_provider.h"
#include "app_core/statistics/stats_formatting.h"
#include "foundation/typed_notification.h"
#include "platform/bundle/languages.h"
#include "support/run_task.h"

namespace tavoro::app_core {
namespace {

TEST(Statistics, CountsAreShortenedToThreeDigitsAndOneDecimal) {
  // Rounding comes before the choice of unit: 999'950 is 999.95 K, which rounds to 1000 and so
  // becomes "1 M", while 999'949 stays "999.9 K". Ties go to the even digit, so 1.25 gives 1.2.
  // The sign is dropped, which needs care for INT64_MIN because its magnitude does not fit in the
  // same type.
  const std::pair<std::int64_t, const char*> cases[] = {{0, "0"},
                                                        {999, "999"},
                                                        {1'000, "1 K"},
                                                        {1'049, "1 K"},
                                                        {1'051, "1.1 K"},
                                                        {1'250, "1.2 K"},
                                                        {-1'500, "1.5 K"},
                                                        {99'999, "100 K"},
                                                        {999'949, "999.9 K"},
                                                        {999'950, "1 M"},
                                                        {999'950'000, "1 G"},
                                                        {1'234'567'000'000, "1.2 T"},
                                                        {999'950'000'000'000, "1 P"},
                                                        {INT64_MAX, "9.2 E"},
                                                        {INT64_MIN, "9.2 E"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(BlockwellStatsNumberFormatter::string(count), text);

  // The preferred language changes the decimal separator, while the unit letter stays the same.
  const auto german = platform::overrideDependency<platform::PreferredLanguagesKey>({"de-DE"});
  EXPECT_EQ(BlockwellStatsNumberFormatter::string(12'345), "12,3 K");
}

TEST(Statistics, BytesAreShownAsFileSizes) {
  // Units step by 1000, and the precision grows with them: none for kB, one decimal for MB and two
  // from GB on. 999'500 bytes round to 1000 kB and move up to "1 MB". PB is the last unit, so the
  // largest value keeps five digits before the point.
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0 bytes"},
                                                         {1, "1 byte"},
                                                         {2'945, "3 kB"},
                                                         {999'500, "1 MB"},
                                                         {1'234'567, "1.2 MB"},
                                                         {1'234'567'890, "1.23 GB"},
                                                         {UINT64_MAX, "18446.74 PB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(byteCountText(bytes), text);
}

TEST(Statistics, ModelsAreEqualWhenTheyDisplayTheSame) {
  const BlockwellModel model{.trackersCount = 1, .adsCount = 1'100, .dataSaved = 5, .enabled = true};
  // 1'100 and 1'120 both read "1.1 K" and count as equal, while 1'200 reads "1.2 K" and does not.
  EXPECT_EQ(model, (BlockwellModel{1, 1'120, 5, true}));
  for (const BlockwellModel& other :
       {model.copy(false), {2, 1'100, 5, true}, {1, 1'200, 5, true}, {1, 1'100, 6, true}})
    EXPECT_NE(model, other) << other.debugDescription();
  EXPECT_NE(model.trackers().title, StatModel::emptyTrackers().title);
  EXPECT_EQ(StatModel::emptyData(), (StatModel{"–", "Data saved", model.data().help, true}));
}

TEST(Statistics, TheProviderMissesNoNotificationFromItsConstructionOn) {
  const auto post = [](std::int64_t ads) {
    foundation::post(platform::NotificationCenter::default_(), BlockwellStatsNotification{{.adsCount = ads}});
  };
  const BlockwellStatsProvider provider = BlockwellStatsProvider::builtInValue();
  post(1);
  EXPECT_EQ(test::run(provider.getStats()).adsCount, 1);
  // A provider made after the post starts from zero, so earlier notifications are not replayed.
  EXPECT_EQ(test::run(BlockwellStatsProvider::builtInValue().getStats()), BlockwellModel::zero(false));

  // The stream is opened before both posts and keeps them in order. Its first element is 2, not
  // the earlier 1, even though the latest value is already 3.
  auto stream = provider.statsStream();
  post(2);
  post(3);
  EXPECT_EQ(test::run(stream.next()).value().adsCount, 2);
  EXPECT_EQ(test::run(provider.getStats()).adsCount, 3);
}

}  // namespace
}  // namespace tavoro::app_core
