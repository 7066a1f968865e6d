#pragma once

#include <mutex>

#include "app_core/feature_flags/data_sources.h"
#include "platform/user_defaults/user_defaults.h"

// The local stores over user defaults. Given other defaults than the standard ones, a store first moves its
// entries there from the standard ones.
namespace tavoro::app_core {

class DefaultLocalFeatureFlagsDatasource final : public LocalFeatureFlagsDataSourceProtocol {
 public:
  explicit DefaultLocalFeatureFlagsDatasource(platform::UserDefaults userDefaults);

  std::optional<FeatureFlags> getFeatureFlags(const std::string& userId,
                                              bool reloadFromLocalDataSource) override;
  void upsertFlags(const FeatureFlags& flags, const std::string& userId) override;
  void cleanFlags(const std::string& userId) override;
  void cleanAllFlags() override;

  std::optional<std::string> userIdForActiveSession() override;
  void setUserIdForActiveSession(const std::string& userId) override;
  void clearUserId() override;

 private:
  const platform::UserDefaults userDefaults_;
  std::mutex writeMutex_;
  std::once_flag sessionStarted_;
  std::optional<FeatureFlags> flagsForSession_;
};

class OverrideLocalFeatureFlagsDatasource final : public OverrideFeatureFlagDataSourceProtocol {
 public:
  explicit OverrideLocalFeatureFlagsDatasource(platform::UserDefaults userDefaults);

  std::optional<FeatureFlags> getFeatureFlags() override;
  void addFlag(const FeatureFlag& flag) override;
  void removeFlag(const FeatureFlag& flag) override;
  void cleanAllFlags() override;

 private:
  const platform::UserDefaults userDefaults_;
  std::mutex writeMutex_;
};

}  // namespace tavoro::app_core
