/*
 * Packages connection-related situations as ready-made `SystemAlert` subclasses. The constructors
 * written out here fetch the localized texts, add buttons where the user has a choice, and pass it
 * all to the base in one `Content`; whoever raises the alert supplies the handlers, which are
 * stored in the buttons and wait for a press. The texts are therefore fixed at construction.
 * Fields left out of `Content` keep its defaults: an alert that does not mention `isError` counts
 * as an error, and one without `actions` brings no buttons. Two of the structs make `setIsError`
 * public, so their creator can still change that classification.
 */
#pragma once

#include "app_core/alerts/system_alert.h"
#include "domain/alert.h"
#include "platform/error/error.h"
#include "strings/localizable.h"

// The alerts about connection problems, the state of servers, and reports.
namespace tavoro::app_core {

// Has to set `isError` to false itself, since `Content` defaults it to true.
struct P2pBlockedAlert : SystemAlert {
  P2pBlockedAlert()
      : SystemAlert({.title = Localizable::p2pDetectedPopupTitle(),
                     .message = Localizable::p2pDetectedPopupBody(),
                     .isError = false}) {}
};

struct P2pForwardedAlert : SystemAlert {
  P2pForwardedAlert()
      : SystemAlert({.title = Localizable::p2pForwardedPopupTitle(),
                     .message = Localizable::p2pForwardedPopupBody(),
                     .isError = false}) {}
};

struct VpnStuckAlert : SystemAlert {
  VpnStuckAlert()
      : SystemAlert({.title = Localizable::vpnStuckDisconnectingTitle(),
                     .message = Localizable::vpnStuckDisconnectingBody()}) {}
};

// Sets a title only, so `message()` returns an empty optional that a reader has to allow for.
struct VpnNetworkUnreachableAlert : SystemAlert {
  VpnNetworkUnreachableAlert() : SystemAlert({.title = Localizable::notConnectedToTheInternet()}) {}
};

// The constructor chosen decides the title. Leaving the argument out is not the same as passing
// `std::nullopt`: the first speaks of a whole profile, the second picks the `std::optional<bool>`
// overload and means a single server.
struct MaintenanceAlert : SystemAlert {
  enum class MaintenanceAlertType { alert, notification };

  // Gives a place name a type of its own, and so its own overload. `CityName` is merely an alias,
  // so a city goes through the same constructor and gets the same title as a country of that name.
  struct CountryName {
    std::string name;
  };
  using CityName = CountryName;

  /// Every server of a profile.
  MaintenanceAlert() : SystemAlert({.title = Localizable::allServersInProfileUnderMaintenance()}) {}

  explicit MaintenanceAlert(const CountryName& place)
      : SystemAlert({.title = Localizable::countryServersUnderMaintenance(place.name)}) {}

  /// Every server of a country (true), every server (false), or a single one (nothing).
  explicit MaintenanceAlert(std::optional<bool> forSpecificCountry);
  /// A bare name would pass for `true`.
  explicit MaintenanceAlert(const char*) = delete;

  // Const, so it is settled during construction; the constructors defined inline leave it at
  // `alert`.
  const MaintenanceAlertType type = MaintenanceAlertType::alert;
};

/// Offers to disconnect only when there is a `confirmHandler`.
struct ProtocolNotAvailableForServerAlert : SystemAlert {
  explicit ProtocolNotAvailableForServerAlert(const AlertHandler& confirmHandler = nullptr,
                                              const AlertHandler& cancelHandler = nullptr);
};

/// Offers to disconnect only when there is a `confirmHandler`.
struct LocationNotAvailableAlert : SystemAlert {
  explicit LocationNotAvailableAlert(const Text& profileName = std::nullopt,
                                     const AlertHandler& confirmHandler = nullptr,
                                     const AlertHandler& cancelHandler = nullptr);
};

struct MITMAlert : SystemAlert {
  /// Whose certificate failed: the API's, or a VPN server's.
  enum class MessageType { api, vpn };

  // Only the message depends on `messageType`; the title is the same for both, so it does not tell
  // them apart.
  explicit MITMAlert(MessageType messageType)
      : SystemAlert({.title = Localizable::errorMitmTitle(),
                     .message = messageType == MessageType::api ? Localizable::errorMitmDescription()
                                                                : Localizable::errorMitmVpnDescription()}) {}
};

struct UnreachableNetworkAlert : SystemAlert {
  // Copies the error's description into the message and does not keep the error. The cancel button
  // comes first and has no handler, so it only closes the alert.
  UnreachableNetworkAlert(const Error& error, const AlertHandler& troubleshoot)
      : SystemAlert({.title = Localizable::warning(),
                     .message = error.localizedDescription(),
                     .actions = {cancel(Localizable::cancel()),
                                 confirmative(Localizable::neTroubleshoot(), troubleshoot)}}) {}
};

// Shares its title with `ReportBugAlert`, and neither has a message, so the class is what
// distinguishes the two.
struct ConnectionTroubleshootingAlert : SystemAlert {
  ConnectionTroubleshootingAlert() : SystemAlert({.title = Localizable::errorUnknownTitle()}) {}
};

struct ReportBugAlert : SystemAlert {
  ReportBugAlert() : SystemAlert({.title = Localizable::errorUnknownTitle()}) {}
};

struct BugReportSentAlert : SystemAlert {
  // `confirmHandler` belongs to the button alone. `dismiss` is left unset, so closing the alert
  // another way does not run it.
  explicit BugReportSentAlert(const AlertHandler& confirmHandler)
      : SystemAlert({.title = "",
                     .message = Localizable::reportSuccess(),
                     .actions = {confirmative(Localizable::ok(), confirmHandler)}}) {}
};

struct VpnServerOnMaintenanceAlert : SystemAlert {
  VpnServerOnMaintenanceAlert()
      : SystemAlert({.title = Localizable::maintenanceOnServerDetectedTitle(),
                     .message = Localizable::maintenanceOnServerDetectedDescription()}) {}
};

struct VPNAuthCertificateRefreshErrorAlert : SystemAlert {
  VPNAuthCertificateRefreshErrorAlert()
      : SystemAlert({.title = Localizable::vpnauthCertfailTitle(),
                     .message = Localizable::vpnauthCertfailDescription()}) {}
};

struct VpnServerErrorAlert : SystemAlert {
  VpnServerErrorAlert()
      : SystemAlert({.title = Localizable::localAgentServerErrorTitle(),
                     .message = Localizable::localAgentServerErrorMessage()}) {}
};

struct VpnServerSubscriptionErrorAlert : SystemAlert {
  VpnServerSubscriptionErrorAlert()
      : SystemAlert({.title = Localizable::localAgentPolicyViolationErrorTitle(),
                     .message = Localizable::localAgentPolicyViolationErrorMessage()}) {}
};

struct TooManyCertificateRequestsAlert : SystemAlert {
  /// `retryAfter` is in seconds, and is shown in minutes, rounded up.
  explicit TooManyCertificateRequestsAlert(std::optional<double> retryAfter = std::nullopt);
};

struct ConnectingWithBadLANAlert : SystemAlert {
  // The address comes first here but second in the localized prompt, and both have the same type,
  // so the compiler would not notice a swap. A missing value gets a placeholder: no address with
  // interface "en0" yields "en0" and "Unknown Subnet".
  ConnectingWithBadLANAlert(const Text& badIpAndPrefix, const Text& badInterfaceName,
                            const AlertHandler& killSwitchOnHandler, const AlertHandler& connectAnywayHandler)
      : SystemAlert(
            {.title = Localizable::badInterfaceIpRangeAlertTitle(),
             .message = Localizable::promptKillSwitchDueToBadInterfaceIpRange(
                 badInterfaceName.value_or("Unknown Interface"), badIpAndPrefix.value_or("Unknown Subnet")),
             .actions = {confirmative(Localizable::killSwitchEnable(), killSwitchOnHandler),
                         destructive(Localizable::continue_(), connectAnywayHandler)},
             .isError = false}) {}
  using SystemAlert::setIsError;
};

struct DomainErrorAlert : SystemAlert {
  // Reads both texts out of `alert` at once, so the domain object need not outlive the call. It
  // starts as an error until `setIsError` says otherwise.
  explicit DomainErrorAlert(const domain::Alert& alert)
      : SystemAlert({.title = alert.title.text(), .message = alert.message.text()}) {}
  using SystemAlert::setIsError;
};

}  // namespace tavoro::app_core
