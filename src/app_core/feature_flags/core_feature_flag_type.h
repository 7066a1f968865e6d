/*
 * Ties each flag to the text by which the service knows it. The parameter of `rawValues` has no
 * name because only its type matters: it selects the table for this enumeration.
 */
#pragma once

#include "domain/feature_flag_type.h"

namespace tavoro::app_core {

/// The core libraries' remote feature flags.
enum class CoreFeatureFlagType {
  accountRecovery,
  changePassword,
  credentialLessAccount,
  dynamicPlan,
  easyDeviceMigrationDisabled,
  externalSSO,
  pushNotifications,
  reportInvalidUnauthRequests,
  splitStorage,
  telemetrySignUpMetrics,
  passwordPolicyDisabled,
  paymentsV2,
  paymentsV6Status,
};

constexpr auto rawValues(CoreFeatureFlagType) {
  using enum CoreFeatureFlagType;
  // Flags are looked up by exactly these texts, and a misspelt one finds nothing, which
  // `FeatureFlags::isEnabled` reads as off. They cannot be derived from the enumerators:
  // `changePassword`, for one, is "IOSChangePassword".
  return platform::rawTexts<CoreFeatureFlagType>({
      {accountRecovery, "SignedInAccountRecovery"},
      {changePassword, "IOSChangePassword"},
      {credentialLessAccount, "CredentiallessAccount"},
      {dynamicPlan, "DynamicPlan"},
      {easyDeviceMigrationDisabled, "EasyDeviceMigrationDisabled"},
      {externalSSO, "ExternalSSO"},
      {pushNotifications, "PushNotifications"},
      {reportInvalidUnauthRequests, "ReportInvalidUnauthRequests"},
      {splitStorage, "SplitStorage"},
      {telemetrySignUpMetrics, "IOSTelemetrySignUpMetrics"},
      {passwordPolicyDisabled, "PasswordPolicyDisabled"},
      {paymentsV2, "IOSPaymentsV2"},
      {paymentsV6Status, "PaymentsV6StatusRequest"},
  });
}

}  // namespace tavoro::app_core
