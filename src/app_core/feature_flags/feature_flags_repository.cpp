/*
 * Answers how a flag is set, from overrides made by hand and from a local store that a remote
 * source refills. A read asks the overrides first, then the store, and never waits for the
 * service. A fetch writes what the service returns into the store, where later reads may find it.
 * The store, the remote source and the user id sit together in `state_`, since other threads may
 * replace them during a call.
 */
#include "app_core/feature_flags/feature_flags_repository.h"

#include <fmt/core.h>

#include "app_core/feature_flags/local_data_sources.h"
#include "foundation/qx_log.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::app_core {

std::shared_ptr<FeatureFlagsRepository> FeatureFlagsRepository::shared() {
  static platform::Immortal<std::shared_ptr<FeatureFlagsRepository>> repository(
      makeFeatureFlagsRepository(platform::UserDefaults::standard()));
  return *repository;
}

std::shared_ptr<FeatureFlagsRepository> FeatureFlagsRepository::makeFeatureFlagsRepository(
    const platform::UserDefaults& userDefaults) {
  return std::make_shared<FeatureFlagsRepository>(userDefaults);
}

FeatureFlagsRepository::FeatureFlagsRepository(const platform::UserDefaults& userDefaults)
    : overrides_(std::make_unique<OverrideLocalFeatureFlagsDatasource>(userDefaults)) {
  state_.mutate([&](State& state) {
    state.local = std::make_shared<DefaultLocalFeatureFlagsDatasource>(userDefaults);
    // Takes up the user remembered from before, so flags can be read without a call to
    // `setUserId`.
    state.userId = state.local->userIdForActiveSession().value_or("");
  });
}

void FeatureFlagsRepository::updateLocalDataSource(
    std::shared_ptr<LocalFeatureFlagsDataSourceProtocol> localDataSource) {
  // The swap leaves the old store in the parameter, so it is released after the mutation, not
  // within it. The user id is not read again from the new store.
  state_.mutate([&](State& state) { state.local.swap(localDataSource); });
}

void FeatureFlagsRepository::setApiService(std::shared_ptr<api::APIService> apiService,
                                           foundation::CompletionBlockExecutor completionExecutor) {
  std::shared_ptr<RemoteFeatureFlagsDataSourceProtocol> remote =
      std::make_shared<DefaultRemoteFeatureFlagsDataSource>(std::move(apiService),
                                                            std::move(completionExecutor));
  state_.mutate([&](State& state) { state.remote.swap(remote); });
}

void FeatureFlagsRepository::setUserId(const std::string& userId) {
  // Reads use the new id from here on; the store then remembers it for the next start.
  state_.mutate([&](State& state) { state.userId = userId; });
  local()->setUserIdForActiveSession(userId);
}

void FeatureFlagsRepository::clearUserId() {
  local()->clearUserId();
  state_.mutate([](State& state) { state.userId.clear(); });
}

Task<void> FeatureFlagsRepository::fetchFlags() {
  // A reference of its own keeps the source alive if `setApiService` replaces it during the wait.
  const std::shared_ptr<RemoteFeatureFlagsDataSourceProtocol> remote = state_.fetch(&State::remote);
  // Before `setApiService` there is nobody to ask, and the fetch ends without an error.
  if (!remote) co_return;
  RemoteFeatureFlagsDataSourceProtocol::UserFlags fetched = co_await remote->getFlags();
  const auto queue = platform::DispatchQueue::background("tavoro.featureflagsrepository_queue");
  // Awaited, so the flags are stored when the fetch ends. If `getFlags` throws, this is not
  // reached and the stored flags stay.
  co_await platform::runOn(queue, store(std::move(fetched)));
}

Task<void> FeatureFlagsRepository::store(RemoteFeatureFlagsDataSourceProtocol::UserFlags fetched) const {
  // Filed under the id that came with the flags, because the user in `state_` may have changed
  // during the wait.
  local()->upsertFlags({std::move(fetched.featureFlags)}, fetched.userID);
  co_return;
}

std::optional<FeatureFlag> FeatureFlagsRepository::getFlag(AnyFeatureFlagType flag, const UserId& userId,
                                                           bool reloadValue) {
  // An override wins whatever its value and whichever user is asked for: one that is off hides a
  // fetched flag that is on.
  if (std::optional<FeatureFlag> overridden = overrideOf(flag)) return overridden;
  // One snapshot, so the store and the user id belong together even if another thread changes them
  // now.
  const State state = state_.value();
  // Only a null `userId` means the current user; an empty text is used as it is.
  const std::optional<FeatureFlags> fetched =
      state.local->getFeatureFlags(userId.value_or(state.userId), reloadValue);
  return fetched ? fetched->find(flag.rawValue()) : std::nullopt;
}

std::optional<FeatureFlag> FeatureFlagsRepository::overrideOf(AnyFeatureFlagType flag) const {
  const std::optional<FeatureFlags> overrides = overrides_->getFeatureFlags();
  return overrides ? overrides->find(flag.rawValue()) : std::nullopt;
}

void FeatureFlagsRepository::setFlagOverride(AnyFeatureFlagType flag, bool overrideWithValue) {
  overrides_->addFlag({.name = std::string(flag.rawValue()), .enabled = overrideWithValue});
}

void FeatureFlagsRepository::resetFlagOverride(AnyFeatureFlagType flag) {
  // `removeFlag` wants a flag equal in every field, so the stored one is looked up first. One
  // built from the name alone would be off and miss an override that is on.
  if (const std::optional<FeatureFlag> overridden = overrideOf(flag)) {
    overrides_->removeFlag(*overridden);
  } else {
    foundation::QXLog::debug(fmt::format("flag: {} not found in localDataSource 🤷🏻", flag.caseName()));
  }
}

void FeatureFlagsRepository::resetOverrides() {
  overrides_->cleanAllFlags();
}

void FeatureFlagsRepository::resetFlags() {
  local()->cleanAllFlags();
}

void FeatureFlagsRepository::resetFlags(const std::string& userId) {
  local()->cleanFlags(userId);
}

}  // namespace tavoro::app_core
