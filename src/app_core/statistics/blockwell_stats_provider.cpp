/*
 * Keeps the latest statistics from the notification center and offers them through a client of two
 * closures. Notifications overwrite one shared atomic box, which `getStats` reads. The stream
 * bypasses the box, so a caller that needs the current value must also ask `getStats`.
 */
#include "app_core/statistics/blockwell_stats_provider.h"

#include <memory>

#include "foundation/typed_notification.h"

namespace tavoro::app_core {
namespace {

using platform::NotificationCenter;

/// Holds the latest model for as long as it lives.
class BlockwellStatsProviderImplementation {
 public:
  BlockwellModel stats() const { return stats_->value(); }

 private:
  using Box = foundation::Atomic<BlockwellModel>;

  // Must be declared before the subscription, whose initializer copies it. The observer holds the
  // box and not this object, so the box outlives any callback that is still running.
  std::shared_ptr<Box> stats_ = std::make_shared<Box>();
  platform::NotificationToken subscription_ = foundation::addObserver<BlockwellStatsNotification>(
      NotificationCenter::default_(), [stats = stats_](const BlockwellModel& latest) {
        stats->mutate([&](BlockwellModel& model) { model = latest; });
      });
};

Task<BlockwellModel> ready(BlockwellModel model) {
  co_return model;
}

}  // namespace

BlockwellStatsProvider BlockwellStatsProvider::builtInValue() {
  // The closure below owns the implementation, and with it the subscription token.
  const auto implementation = std::make_shared<BlockwellStatsProviderImplementation>();
  return {.getStats = [implementation] { return ready(implementation->stats()); },
          .statsStream =
              [] {
                return foundation::notifications<BlockwellStatsNotification>(NotificationCenter::default_());
              }};
}

BlockwellStatsProvider BlockwellStatsProvider::testValue() {
  return {.getStats =
              [] { return ready({.trackersCount = 34, .adsCount = 75, .dataSaved = 2945, .enabled = true}); },
          .statsStream = platform::AsyncStream<BlockwellModel>::finished};
}

}  // namespace tavoro::app_core
