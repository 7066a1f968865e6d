/*
 * Defines the parts of the settings alerts that need run-time dependencies, a feature flag and the
 * link opener, and looks both up when they are needed rather than when the alert is built.
 */
#include "app_core/alerts/settings_alerts.h"

#include "app_core/clients/link_opener.h"
#include "app_core/feature_flags/checked_feature_flags_repository.h"
#include "domain/vpn_feature_flag_type.h"

namespace tavoro::app_core {

SystemAlert::Text KillSwitchConflictAlert::message() const {
  std::string lanConflict = Localizable::turnKsOnDescriptionMacosLanConflict();
  // With the flag off, the LAN text stands alone, without a leading line break.
  if (!enabled(domain::VPNFeatureFlagType::ferroliteMacOS)) return lanConflict;
  return Localizable::turnKsOnDescriptionMacosStConflict() + "\n" + lanConflict;
}

DiscourageBastionAlert::DiscourageBastionAlert()
    : SystemAlert({.isError = false}),
      onLearnMore([] { platform::dependency<LinkOpener>().open(domain::VPNLink::learnMore); }) {}

}  // namespace tavoro::app_core
