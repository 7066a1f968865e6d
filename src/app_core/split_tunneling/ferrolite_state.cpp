#include "app_core/split_tunneling/ferrolite_state.h"

#include <unordered_set>

#include "app_core/storage/group_container.h"
#include "platform/shared_value/file_storage.h"

namespace tavoro::app_core {
namespace {

using ferrolite::FerroliteFeatureToggle;
using platform::fileStorage;
using platform::SharedKey;

/// In the order of `FerroliteStateFile`.
constexpr std::string_view fileNames[] = {
    "ferroliteExcludeMode.json",        "ferroliteIncludeMode.json",        "ferroliteFeature.json",
    "ferroliteExcludeModeApplied.json", "ferroliteIncludeModeApplied.json", "ferroliteFeatureApplied.json",
    "ferroliteChildBundles.json"};

template <class T>
std::unordered_set<T> setOf(const std::vector<T>& list) {
  return {list.begin(), list.end()};
}

SharedKey<FerroliteActivated> selectionKey(FerroliteStateFile file) {
  return fileStorage(url(file), FerroliteActivated());
}

SharedKey<FerroliteFeatureToggle> toggleKey(FerroliteStateFile file) {
  return fileStorage(url(file), FerroliteFeatureToggle::disabled(FerroliteFeatureToggle::Mode::exclusion));
}

}  // namespace

bool FerroliteActivated::operator==(const FerroliteActivated& other) const {
  return setOf(apps) == setOf(other.apps) && setOf(ips) == setOf(other.ips);
}

std::filesystem::path url(FerroliteStateFile file) {
  return mainGroupContainer() / "ferrolite" / fileNames[std::to_underlying(file)];
}

namespace shared_keys {

SharedKey<FerroliteActivated> exclusionActivated() {
  return selectionKey(FerroliteStateFile::excludeMode);
}

SharedKey<FerroliteActivated> inclusionActivated() {
  return selectionKey(FerroliteStateFile::includeMode);
}

SharedKey<FerroliteFeatureToggle> ferroliteFeature() {
  return toggleKey(FerroliteStateFile::feature);
}

SharedKey<FerroliteActivated> exclusionActivatedApplied() {
  return selectionKey(FerroliteStateFile::excludeModeApplied);
}

SharedKey<FerroliteActivated> inclusionActivatedApplied() {
  return selectionKey(FerroliteStateFile::includeModeApplied);
}

SharedKey<FerroliteFeatureToggle> ferroliteFeatureApplied() {
  return toggleKey(FerroliteStateFile::featureApplied);
}

SharedKey<ChildBundles> childBundles() {
  return fileStorage(url(FerroliteStateFile::childBundles), ChildBundles());
}

}  // namespace shared_keys
}  // namespace tavoro::app_core
