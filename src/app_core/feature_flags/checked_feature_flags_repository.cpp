/*
 * Wraps the shared repository so that a fetch ends without an error and within a time limit.
 */
#include "app_core/feature_flags/checked_feature_flags_repository.h"

#include "foundation/timeout.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::app_core {

CheckedFeatureFlagsRepository& CheckedFeatureFlagsRepository::shared() {
  static platform::Immortal<CheckedFeatureFlagsRepository> checked(FeatureFlagsRepository::shared());
  return *checked;
}

void CheckedFeatureFlagsRepository::setApiService(std::shared_ptr<api::APIService> apiService) {
  repository_->setApiService(std::move(apiService), foundation::CompletionBlockExecutor::asyncMainExecutor());
}

Task<void> CheckedFeatureFlagsRepository::fetchFlags() {
  constexpr std::chrono::seconds limit{5};
  // Holds the repository itself rather than `this`, so the closure keeps it alive.
  const auto fetch = [repository = repository_] { return repository->fetchFlags(); };
  Task<void> limitedFetch = foundation::withTimeout(limit, fetch);
  // An error or a timeout becomes a result, which is dropped, so the next line runs either way.
  co_await platform::resultOf(std::move(limitedFetch));
  hasFetchedFlags_ = true;
}

}  // namespace tavoro::app_core
