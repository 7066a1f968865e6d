#pragma once

#include <functional>

#include "app_core/clients/dependency_client.h"
#include "app_core/statistics/blockwell_model.h"
#include "platform/runtime/async_stream.h"

namespace tavoro::app_core {

/// Where features get the blocking statistics, from any thread.
struct BlockwellStatsProvider : DependencyClient<BlockwellStatsProvider> {
  /// The latest; all zero and not enabled before the first arrive.
  std::function<Task<BlockwellModel>()> getStats;
  /// Those that arrive from now on.
  std::function<platform::AsyncStream<BlockwellModel>()> statsStream;

  /// Listens for `BlockwellStatsNotification` from the moment of this call.
  static BlockwellStatsProvider builtInValue();
  static BlockwellStatsProvider testValue();
};

}  // namespace tavoro::app_core
