#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app_core/split_tunneling/ferrolite_app.h"
#include "ferrolite/feature_toggle.h"
#include "platform/runtime/time.h"
#include "platform/shared_value/shared.h"

namespace tavoro::app_core {

/// What is selected for one mode. Order and repetition do not count for equality.
struct FerroliteActivated {
  std::vector<FerroliteApp> apps;
  std::vector<std::string> ips;

  bool operator==(const FerroliteActivated& other) const;

  static void codingFields(auto& self, auto& field) {
    field("apps", self.apps);
    field("ips", self.ips);
  }
};

/// What a scan found inside one application.
struct ChildBundle {
  std::vector<std::string> bundleIdentifiers;
  platform::Date lastTimeChecked;

  static void codingFields(auto& self, auto& field) {
    field("bundleIdentifiers", self.bundleIdentifiers);
    field("lastTimeChecked", self.lastTimeChecked);
  }
};

/// By the identifier of the application they are inside.
using ChildBundles = std::map<std::string, ChildBundle>;

enum class FerroliteStateFile {
  excludeMode,
  includeMode,
  feature,
  excludeModeApplied,
  includeModeApplied,
  featureApplied,
  childBundles
};

/// Where the file is, in the application group's container.
std::filesystem::path url(FerroliteStateFile file);

/// `platform::Shared(shared_keys::inclusionActivated()).withLock([&](auto& it) { it.apps.push_back(app); });`
namespace shared_keys {

platform::SharedKey<FerroliteActivated> exclusionActivated();
platform::SharedKey<FerroliteActivated> inclusionActivated();
platform::SharedKey<ferrolite::FerroliteFeatureToggle> ferroliteFeature();

/// The client's record of what it last handed to the extension.
platform::SharedKey<FerroliteActivated> exclusionActivatedApplied();
platform::SharedKey<FerroliteActivated> inclusionActivatedApplied();
platform::SharedKey<ferrolite::FerroliteFeatureToggle> ferroliteFeatureApplied();

/// Kept by `FerroliteScanner`.
platform::SharedKey<ChildBundles> childBundles();

}  // namespace shared_keys
}  // namespace tavoro::app_core
