#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "app_core/feature_flags/feature_flags_repository.h"

namespace tavoro::app_core {

/// The feature flags as features use them: always the remembered user's, and with a fetch that can neither
/// fail nor hang. Safe from any thread.
class CheckedFeatureFlagsRepository {
 public:
  static CheckedFeatureFlagsRepository& shared();

  explicit CheckedFeatureFlagsRepository(std::shared_ptr<FeatureFlagsRepositoryProtocol> repository)
      : repository_(std::move(repository)) {}

  /// Answers arrive on the main queue, so that must be running.
  void setApiService(std::shared_ptr<api::APIService> apiService);

  /// Gives up after 5 seconds. After a failure the flags fetched earlier stay in force.
  Task<void> fetchFlags();

  /// Whether a fetch has ended, in whichever way. Reads do not depend on it.
  bool hasFetchedFlags() const { return hasFetchedFlags_; }

  bool isEnabled(AnyFeatureFlagType flag, bool reloadValue) const {
    return repository_->isEnabled(flag, reloadValue);
  }

 private:
  std::atomic<bool> hasFetchedFlags_ = false;
  const std::shared_ptr<FeatureFlagsRepositoryProtocol> repository_;
};

/// The flag's value for this run: a later fetch does not change it, though an override does.
inline bool enabled(AnyFeatureFlagType flag) {
  return CheckedFeatureFlagsRepository::shared().isEnabled(flag, false);
}

}  // namespace tavoro::app_core
