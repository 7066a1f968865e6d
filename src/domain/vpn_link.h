#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/raw_value.h"
#include "platform/url/url.h"

namespace tavoro::domain {

/// The web pages that the client opens. Their sites are settings (strings/web_site.h).
enum class VPNLink {
  signUp,
  accountDashboard,
  learnMore,
  killSwitchSupport,
  portForwardingSupport,
  blockwellSupport,
  support,
  supportForm,
  contact,
  supportCommonIssues,
  resetPassword,
  forgotUsername,
  termsAndConditions,
  privacyPolicy,
  unsecureWiFi,
  alternativeRouting,
  vpnPacer,
  assignVPNConnections,
  moderateNAT,
  safeMode,
  loginProblems,
  systemExtensionsInstallationHelpMacOS15,
  systemExtensionsInstallationHelp,
  orrery,
  orreryMacOS,
  learnMoreSmartRouting,
  learnMoreStreaming,
  learnMoreP2p,
  learnMoreTor,
  learnMoreLoads,
  learnMoreTelemetry,
  learnMoreFerrolite,
  ping,
  protocolDeprecations,
  ikev2Deprecation,
  dedicatedIps,
  t2ChipKnowledgeBase,
  fido,
};

/// In the order of their declaration.
std::vector<VPNLink> allVPNLinks();

/// The page's address.
std::string rawValue(VPNLink link);
using platform::rawValue;  // which the overload above would hide in this namespace
std::optional<VPNLink> vpnLinkFromRawValue(std::string_view address);

/// The address with the query "ref=mac", once and before any fragment.
std::string urlString(VPNLink link);

/// When the setting of the link's site is not valid: the maker's home page, after a runtime issue.
platform::URL url(VPNLink link);

}  // namespace tavoro::domain
