#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app_core/feature_flags/any_feature_flag_type.h"
#include "app_core/feature_flags/remote_data_source.h"
#include "foundation/atomic.h"
#include "platform/user_defaults/user_defaults.h"

namespace tavoro::app_core {

/// Knows whether a remote feature flag is on: by an override if there is one, else by the flags last fetched
/// for the user. Safe from any thread. Only `fetchFlags` can fail.
class FeatureFlagsRepositoryProtocol {
 public:
  using UserId = std::optional<std::string>;

  virtual ~FeatureFlagsRepositoryProtocol() = default;

  virtual void updateLocalDataSource(
      std::shared_ptr<LocalFeatureFlagsDataSourceProtocol> localDataSource) = 0;
  virtual void setApiService(std::shared_ptr<api::APIService> apiService,
                             foundation::CompletionBlockExecutor completionExecutor) = 0;

  /// The user of the reads that name none, also in later runs.
  virtual void setUserId(const std::string& userId) = 0;
  virtual void clearUserId() = 0;

  /// Stores the service's answer for the session's user; a failure changes nothing. Does nothing before there
  /// is an API service.
  virtual Task<void> fetchFlags() = 0;

  /// Without `reloadValue`, the fetched flags are those that the first such read found.
  virtual std::optional<FeatureFlag> getFlag(AnyFeatureFlagType flag, const UserId& userId,
                                             bool reloadValue) = 0;

  /// An unknown flag is off.
  bool isEnabled(AnyFeatureFlagType flag, const UserId& userId, bool reloadValue) {
    const std::optional<FeatureFlag> found = getFlag(flag, userId, reloadValue);
    return found && found->enabled;
  }
  bool isEnabled(AnyFeatureFlagType flag, bool reloadValue) {
    return isEnabled(flag, std::nullopt, reloadValue);
  }

  virtual void setFlagOverride(AnyFeatureFlagType flag, bool overrideWithValue) = 0;
  virtual void resetFlagOverride(AnyFeatureFlagType flag) = 0;
  virtual void resetOverrides() = 0;

  /// Forget the fetched flags of every user, or of one.
  virtual void resetFlags() = 0;
  virtual void resetFlags(const std::string& userId) = 0;
};

class FeatureFlagsRepository final : public FeatureFlagsRepositoryProtocol {
 public:
  /// Switches of the build, which the service has no say in.
  static inline std::atomic<bool> isRedesigniOSEnabled = false;
  static inline std::atomic<bool> isConnectionFeatureEnabled = false;

  /// Over the standard user defaults.
  static std::shared_ptr<FeatureFlagsRepository> shared();
  static std::shared_ptr<FeatureFlagsRepository> makeFeatureFlagsRepository(
      const platform::UserDefaults& userDefaults);

  explicit FeatureFlagsRepository(const platform::UserDefaults& userDefaults);

  void updateLocalDataSource(std::shared_ptr<LocalFeatureFlagsDataSourceProtocol> localDataSource) override;
  void setApiService(std::shared_ptr<api::APIService> apiService,
                     foundation::CompletionBlockExecutor completionExecutor) override;
  void setUserId(const std::string& userId) override;
  void clearUserId() override;
  Task<void> fetchFlags() override;
  std::optional<FeatureFlag> getFlag(AnyFeatureFlagType flag, const UserId& userId,
                                     bool reloadValue) override;
  void setFlagOverride(AnyFeatureFlagType flag, bool overrideWithValue) override;
  void resetFlagOverride(AnyFeatureFlagType flag) override;
  void resetOverrides() override;
  void resetFlags() override;
  void resetFlags(const std::string& userId) override;

 private:
  struct State {
    std::shared_ptr<LocalFeatureFlagsDataSourceProtocol> local;
    std::shared_ptr<RemoteFeatureFlagsDataSourceProtocol> remote;
    std::string userId;
  };

  std::shared_ptr<LocalFeatureFlagsDataSourceProtocol> local() const { return state_.fetch(&State::local); }
  std::optional<FeatureFlag> overrideOf(AnyFeatureFlagType flag) const;
  Task<void> store(RemoteFeatureFlagsDataSourceProtocol::UserFlags fetched) const;

  const std::unique_ptr<OverrideFeatureFlagDataSourceProtocol> overrides_;
  foundation::Atomic<State> state_;
};

}  // namespace tavoro::app_core
