#include "app_core/feature_flags/local_data_sources.h"

#include <algorithm>
#include <map>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "foundation/coded_defaults.h"
#include "foundation/qx_log.h"

namespace tavoro::app_core {
namespace {

using foundation::QXLog;
using foundation::setEncodableValue;
using platform::UserDefaults;
using FlagsByUser = std::map<std::string, FeatureFlags>;

constexpr std::string_view flagsKey = "tavorocore.featureflag";
constexpr std::string_view userIdKey = "tavorocore.featureflag.userId";
constexpr std::string_view overridesKey = "tavorocore.overrideFeatureflag";

/// The overrides are stored as the flags of this user.
constexpr const char* everyUser = "";

void moveFromStandardDefaults(std::string_view keyPrefix, const UserDefaults& destination) {
  const UserDefaults standard = UserDefaults::standard();
  if (destination == standard) return;
  const nlohmann::json entries = standard.dictionaryRepresentation();
  for (const auto& entry : entries.items())
    if (entry.key().starts_with(keyPrefix) && destination.set(entry.key(), entry.value()))
      standard.removeObject(entry.key());
}

FlagsByUser stored(const UserDefaults& defaults, std::string_view key) {
  return foundation::decodableValue<FlagsByUser>(defaults, key).value_or(FlagsByUser());
}

std::optional<FeatureFlags> flagsOf(const std::string& userId, const FlagsByUser& all) {
  const auto entry = all.find(userId);
  return entry != all.end() ? std::optional(entry->second) : std::nullopt;
}

}  // namespace

DefaultLocalFeatureFlagsDatasource::DefaultLocalFeatureFlagsDatasource(UserDefaults userDefaults)
    : userDefaults_(std::move(userDefaults)) {
  moveFromStandardDefaults(flagsKey, userDefaults_);
}

std::optional<FeatureFlags> DefaultLocalFeatureFlagsDatasource::getFeatureFlags(
    const std::string& userId, bool reloadFromLocalDataSource) {
  const auto load = [&] { return flagsOf(userId, stored(userDefaults_, flagsKey)); };
  if (reloadFromLocalDataSource) return load();
  std::call_once(sessionStarted_, [&] { flagsForSession_ = load(); });
  return flagsForSession_;
}

void DefaultLocalFeatureFlagsDatasource::upsertFlags(const FeatureFlags& flags, const std::string& userId) {
  const std::lock_guard lock(writeMutex_);
  FlagsByUser all = stored(userDefaults_, flagsKey);
  all[userId] = flags;
  setEncodableValue(userDefaults_, all, flagsKey);
}

void DefaultLocalFeatureFlagsDatasource::cleanFlags(const std::string& userId) {
  const std::lock_guard lock(writeMutex_);
  auto all = foundation::decodableValue<FlagsByUser>(userDefaults_, flagsKey);
  if (all) all->erase(userId);
  setEncodableValue(userDefaults_, all, flagsKey);
}

void DefaultLocalFeatureFlagsDatasource::cleanAllFlags() {
  const std::lock_guard lock(writeMutex_);
  userDefaults_.removeObject(flagsKey);
}

std::optional<std::string> DefaultLocalFeatureFlagsDatasource::userIdForActiveSession() {
  return userDefaults_.string(userIdKey);
}

void DefaultLocalFeatureFlagsDatasource::setUserIdForActiveSession(const std::string& userId) {
  userDefaults_.set(userIdKey, userId);
}

void DefaultLocalFeatureFlagsDatasource::clearUserId() {
  userDefaults_.removeObject(userIdKey);
}

OverrideLocalFeatureFlagsDatasource::OverrideLocalFeatureFlagsDatasource(UserDefaults userDefaults)
    : userDefaults_(std::move(userDefaults)) {
  moveFromStandardDefaults(overridesKey, userDefaults_);
}

std::optional<FeatureFlags> OverrideLocalFeatureFlagsDatasource::getFeatureFlags() {
  return flagsOf(everyUser, stored(userDefaults_, overridesKey));
}

void OverrideLocalFeatureFlagsDatasource::addFlag(const FeatureFlag& flag) {
  QXLog::debug(fmt::format("Feature flag {} overridden.  Override value: {}", flag.name, flag.enabled));
  const std::lock_guard lock(writeMutex_);
  FlagsByUser all = stored(userDefaults_, overridesKey);
  all[everyUser].upsert(flag);
  setEncodableValue(userDefaults_, all, overridesKey);
}

void OverrideLocalFeatureFlagsDatasource::removeFlag(const FeatureFlag& flag) {
  const std::lock_guard lock(writeMutex_);
  FlagsByUser all = stored(userDefaults_, overridesKey);
  std::vector<FeatureFlag>& flags = all[everyUser].flags;
  const auto match = std::ranges::find(flags, flag);
  if (match == flags.end()) return;
  flags.erase(match);
  QXLog::debug(fmt::format("Override feature flag {} successfully removed.", flag.name));
  setEncodableValue(userDefaults_, all, overridesKey);
}

void OverrideLocalFeatureFlagsDatasource::cleanAllFlags() {
  const std::lock_guard lock(writeMutex_);
  userDefaults_.removeObject(overridesKey);
}

}  // namespace tavoro::app_core
