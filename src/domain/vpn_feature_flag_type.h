/*
 * Lists the feature flags that the VPN application can ask about and ties each to its text outside
 * the code, with a compile-time check that the enum fits the flag protocol.
 */
#pragma once

#include "domain/feature_flag_type.h"

namespace tavoro::domain {

/// The VPN application's remote feature flags.
enum class VPNFeatureFlagType {
  crashReporting,
  certificateRefreshForceRenew,
  removeConnectionDelay,
  ferroliteMacOS,
  customDNS,
  timestampedLogicals,
  allowSandboxPurchases,
  iapToWeb,
  iapToWebView,
  portForwarding,
};

// Two texts are not just the capitalised case name: ferroliteMacOS is "Ferrolite" and
// portForwarding is "DisplayPortForwarding". A text therefore can't be derived from its case.
constexpr auto rawValues(VPNFeatureFlagType) {
  using enum VPNFeatureFlagType;
  return platform::rawTexts<VPNFeatureFlagType>({
      {crashReporting, "CrashReporting"},
      {certificateRefreshForceRenew, "CertificateRefreshForceRenew"},
      {removeConnectionDelay, "RemoveConnectionDelay"},
      {ferroliteMacOS, "Ferrolite"},
      {customDNS, "CustomDNS"},
      {timestampedLogicals, "TimestampedLogicals"},
      {allowSandboxPurchases, "AllowSandboxPurchases"},
      {iapToWeb, "IapToWeb"},
      {iapToWebView, "IapToWebView"},
      {portForwarding, "DisplayPortForwarding"},
  });
}

static_assert(FeatureFlagTypeProtocol<VPNFeatureFlagType>);

}  // namespace tavoro::domain
