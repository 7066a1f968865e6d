#pragma once

#include "app_core/alerts/user_account_update_alert.h"
#include "domain/no_connections_available_mode.h"
#include "platform/error/error.h"
#include "platform/system/system_version.h"
#include "platform/url/url.h"
#include "strings/localizable.h"

// The alerts about the account, its plan and signing in.
namespace tavoro::app_core {

struct PaymentAlert : SystemAlert {
  PaymentAlert(const std::string& message, bool isError)
      : SystemAlert({.message = message, .isError = isError}) {}
};

struct AccountDeletionErrorAlert : SystemAlert {
  explicit AccountDeletionErrorAlert(const std::string& message)
      : SystemAlert({.title = Localizable::accountDeletionError(), .message = message}) {}
};

struct AccountDeletionWarningAlert : SystemAlert {
  AccountDeletionWarningAlert(const AlertHandler& confirmHandler, const AlertHandler& cancelHandler)
      : SystemAlert({.title = Localizable::vpnConnectionActive(),
                     .message = Localizable::accountDeletionConnectionWarning(),
                     .actions = continueOrCancel(confirmHandler, cancelHandler)}) {}
};

struct UpgradeUnavailableAlert : SystemAlert {
  explicit UpgradeUnavailableAlert(const Text& message = std::nullopt,
                                   const std::optional<platform::URL>& accountDashboardURL = std::nullopt);
};

struct UpgradeCreateAccountAlert : SystemAlert {
  explicit UpgradeCreateAccountAlert(const AlertHandler& handler = nullptr)
      : SystemAlert({.title = Localizable::createAccountFirstBeforeUpgrade(),
                     .actions = {cancel(Localizable::ok(), handler)}}) {}
};

struct DelinquentUserAlert : SystemAlert {
  DelinquentUserAlert()
      : SystemAlert({.title = Localizable::delinquentUserTitle(),
                     .message = Localizable::delinquentUserDescription()}) {}
};

struct UserPlanDowngradedAlert : UserAccountUpdateAlert {
  explicit UserPlanDowngradedAlert(const std::optional<ReconnectInfo>& reconnectInfo)
      : UserAccountUpdateAlert(Localizable::subscriptionExpiredTitle(),
                               reconnectInfo ? Localizable::subscriptionExpiredReconnectionDescription()
                                             : Localizable::subscriptionExpiredDescription(),
                               Localizable::upgradeAgain(), reconnectInfo) {
    displayFeatures = true;
  }

  Text imageName;
};

struct UserBecameDelinquentAlert : UserAccountUpdateAlert {
  explicit UserBecameDelinquentAlert(const std::optional<ReconnectInfo>& reconnectInfo)
      : UserAccountUpdateAlert(Localizable::delinquentTitle(),
                               reconnectInfo ? Localizable::delinquentReconnectionDescription()
                                             : Localizable::delinquentDescription(),
                               Localizable::updateBilling(), reconnectInfo) {}

  Text imageName;
};

struct MaxSessionsAlert : UserAccountUpdateAlert {
  explicit MaxSessionsAlert(std::int64_t accountTier);

  std::int64_t accountTier;
};

struct SubuserWithoutConnectionsAlert : SystemAlert {
  explicit SubuserWithoutConnectionsAlert(domain::NoConnectionsAvailableMode mode)
      : SystemAlert({}), mode(mode) {}

  const domain::NoConnectionsAvailableMode mode;
};

struct RefreshTokenExpiredAlert : SystemAlert {
  RefreshTokenExpiredAlert() : SystemAlert({}) {}
};

struct CannotAccessVpnCredentialsAlert : SystemAlert {
  CannotAccessVpnCredentialsAlert() : SystemAlert({}) {}
};

struct LogoutWarningAlert : SystemAlert {
  explicit LogoutWarningAlert(const AlertHandler& confirmHandler)
      : SystemAlert({.title = Localizable::vpnConnectionActive(),
                     .message = Localizable::logOutWarning(),
                     .actions = continueOrCancel(reconnecting(confirmHandler))}) {}
};

struct LogoutWarningLongAlert : LogoutWarningAlert {
  explicit LogoutWarningLongAlert(const AlertHandler& confirmHandler) : LogoutWarningAlert(confirmHandler) {
    setMessage(Localizable::logOutWarningLong());
  }
};

struct DisconnectToSignInAlert : SystemAlert {
  explicit DisconnectToSignInAlert(const AlertHandler& continueHandler,
                                   const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::disconnectRequired(),
                     .message = Localizable::disconnectToSignInDescription(),
                     .actions = {confirmative(Localizable::actionDisconnect(), continueHandler),
                                 cancel(Localizable::cancel(), cancelHandler)},
                     .isError = false}) {}
};

struct TwoFactorAuthenticationRequiredAlert : SystemAlert {
  explicit TwoFactorAuthenticationRequiredAlert(const AlertHandler& disconnectHandler = nullptr)
      : SystemAlert({.title = "2FA Required",
                     .message = "You are connected to the VPN, but all traffic is blocked.\n"
                                "You need to go to the authentication page provided by security and "
                                "authenticate with your hardware key.\n"
                                "After that the traffic will be enabled.",
                     .actions = {confirmative("OK", [] {}), cancel("Disconnect", disconnectHandler)},
                     .isError = false}) {}
};

struct TavoroUnreachableAlert : SystemAlert {
  TavoroUnreachableAlert() : SystemAlert({.message = Localizable::tavoroWebsiteUnreachable()}) {}
};

struct AppUpdateRequiredAlert : SystemAlert {
  explicit AppUpdateRequiredAlert(const Error& error)
      : SystemAlert({.title = Localizable::updateRequired(), .message = error.localizedDescription()}) {}
};

struct UpgradeOperatingSystemAlert : SystemAlert {
  explicit UpgradeOperatingSystemAlert(platform::OperatingSystemVersion minimumOSVersionRequired);
  using SystemAlert::setIsError;
};

}  // namespace tavoro::app_core
