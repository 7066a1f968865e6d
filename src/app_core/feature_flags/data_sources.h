#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app_core/feature_flags/feature_flag.h"
#include "platform/runtime/task.h"

// What the repository keeps flags in and gets them from. The local stores are safe from any thread and never
// fail. The empty text is a user id like any other.
namespace tavoro::app_core {

class BaseFeatureFlagsDatasourceProtocol {
 public:
  virtual ~BaseFeatureFlagsDatasourceProtocol() = default;
  virtual void cleanAllFlags() = 0;
};

/// The flags last fetched for each user.
class LocalFeatureFlagsDataSourceProtocol : public BaseFeatureFlagsDatasourceProtocol {
 public:
  /// Without a reload the answer is the one that the first such call gave, whichever user is asked for, so
  /// that features do not change in the middle of a run.
  virtual std::optional<FeatureFlags> getFeatureFlags(const std::string& userId,
                                                      bool reloadFromLocalDataSource) = 0;
  virtual void upsertFlags(const FeatureFlags& flags, const std::string& userId) = 0;
  virtual void cleanFlags(const std::string& userId) = 0;

  virtual std::optional<std::string> userIdForActiveSession() = 0;
  virtual void setUserIdForActiveSession(const std::string& userId) = 0;
  virtual void clearUserId() = 0;
};

/// The flags set by hand, for all users alike.
class OverrideFeatureFlagDataSourceProtocol : public BaseFeatureFlagsDatasourceProtocol {
 public:
  virtual std::optional<FeatureFlags> getFeatureFlags() = 0;
  /// Replaces the flag of its name.
  virtual void addFlag(const FeatureFlag& flag) = 0;
  /// Only a flag that is equal in every field.
  virtual void removeFlag(const FeatureFlag& flag) = 0;
};

class RemoteFeatureFlagsDataSourceProtocol {
 public:
  struct UserFlags {
    std::vector<FeatureFlag> featureFlags;
    std::string userID;
  };

  virtual ~RemoteFeatureFlagsDataSourceProtocol() = default;
  virtual Task<UserFlags> getFlags() = 0;
};

}  // namespace tavoro::app_core
