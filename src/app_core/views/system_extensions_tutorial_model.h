#pragma once

#include <string>
#include <vector>

#include "app_core/alerts/system_extension_tour.h"
#include "domain/vpn_link.h"

namespace tavoro::app_core {

/// What the tutorial says, in the user's language.
struct SystemExtensionsTutorialModel {
  using Feature = SystemExtensionTourAlert::Feature;

  std::vector<Feature> features() const;
  static std::string name(Feature feature);
  static std::string tooltip(Feature feature);

  std::string title() const;
  std::string subtitle() const;

  /// With the spans to show in bold between double asterisks.
  std::vector<std::string> steps() const;

  std::string primaryButtonLabel() const;
  std::string secondaryButtonLabel() const;
  domain::VPNLink helpLink() const;

  /// Whether to give the steps for system version 15 and later.
  bool isSequoiaOrNewer = false;
  SystemExtensionTourAlert::Origin origin;

 private:
  bool isFirstAppLaunch() const;
  bool needs(Feature feature) const;
  std::string turnOnStep() const;
};

}  // namespace tavoro::app_core
