/*
 * Asks the user to agree before a setting is changed, and carries the answer back to the feature
 * that asked. That feature passes in its handlers, which become the buttons' handlers; several
 * confirm handlers are first wrapped by `reconnecting`, so that a press posts the user-initiated
 * change before the feature's own work runs. Two of the reconnect prompts also define a
 * `userCancelled` value, which the feature can throw on refusal and which `toError` converts. Most
 * texts are fixed at construction, but `KillSwitchConflictAlert` works out its message, and
 * `IKEv2FerroliteConflictAlert` its title, at each read.
 */
#pragma once

#include <string_view>

#include "app_core/alerts/system_alert.h"
#include "platform/error/error.h"
#include "strings/localizable.h"

// The alerts that confirm a change of settings which ends or restarts the connection.
namespace tavoro::app_core {

/// What a feature throws when the user declines the reconnection that `Alert` asked for.
template <class Alert>
struct CancelledReconnect {
  // A view that owns nothing, so it must refer to text that lives long enough, such as the string
  // literals used below.
  std::string_view description;

  // Compares descriptions. Cancellations of different alerts are different types, so they cannot
  // be compared with each other at all.
  bool operator==(const CancelledReconnect&) const = default;
  friend Error toError(CancelledReconnect error) {
    // The alert's class name keeps the error domains apart, as in
    // "ReconnectOnSettingsChangeAlert.UserCancelledReconnect"; the code is 1 for all of them. The
    // description is copied, so the `Error` does not depend on the view.
    return {SystemAlert::className<Alert>() + ".UserCancelledReconnect", 1, std::string(error.description)};
  }
};

struct BastionToggleDisconnectAlert : SystemAlert {
  // `cancelHandler` has no default, so a caller must decide what a refusal does, even if it passes
  // null.
  BastionToggleDisconnectAlert(const AlertHandler& confirmHandler, const AlertHandler& cancelHandler)
      : SystemAlert({.title = Localizable::warning(),
                     .message = Localizable::viewToggleWillCauseDisconnect(),
                     .actions = continueOrCancel(reconnecting(confirmHandler), cancelHandler)}) {}
};

struct ChangeProtocolDisconnectAlert : SystemAlert {
  // Takes no cancel handler: "Cancel" only closes the alert, and the caller is not told.
  explicit ChangeProtocolDisconnectAlert(const AlertHandler& confirmHandler)
      : SystemAlert({.title = Localizable::vpnConnectionActive(),
                     .message = Localizable::changeProtocolDisconnectWarning(),
                     .actions = continueOrCancel(reconnecting(confirmHandler))}) {}
};

struct ReconnectOnSettingsChangeAlert : SystemAlert {
  using UserCancelledReconnect = CancelledReconnect<ReconnectOnSettingsChangeAlert>;
  // Defined while the alert is still an incomplete type. That works because `CancelledReconnect`
  // stores nothing of type `Alert` and needs the complete class only once `toError` is used.
  static constexpr UserCancelledReconnect userCancelled{
      "User was changing settings, but cancelled reconnecting."};

  explicit ReconnectOnSettingsChangeAlert(const AlertHandler& confirmHandler,
                                          const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::changeSettings(),
                     .message = Localizable::reconnectOnSettingsChangeBody(),
                     .actions = continueOrCancel(reconnecting(confirmHandler), cancelHandler)}) {}
};

struct ReconnectOnActionAlert : SystemAlert {
  // `actionTitle` is shown as given, so the caller must pass it already localized.
  ReconnectOnActionAlert(const std::string& actionTitle, const AlertHandler& confirmHandler,
                         const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = actionTitle,
                     .message = Localizable::actionRequiresReconnect(),
                     .actions = continueOrCancel(reconnecting(confirmHandler), cancelHandler)}) {}
};

struct ReconnectOnSmartProtocolChangeAlert : SystemAlert {
  using UserCancelledReconnect = CancelledReconnect<ReconnectOnSmartProtocolChangeAlert>;
  static constexpr UserCancelledReconnect userCancelled{
      "User selected smart protocol, but cancelled reconnecting."};

  explicit ReconnectOnSmartProtocolChangeAlert(const AlertHandler& confirmHandler,
                                               const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::smartProtocolReconnectModalTitle(),
                     .message = Localizable::smartProtocolReconnectModalBody(),
                     .actions = continueOrCancel(confirmHandler, cancelHandler)}) {}
};

struct ReconnectOnBlockwellChangeAlert : SystemAlert {
  // `isOn` selects the message and nothing else.
  ReconnectOnBlockwellChangeAlert(bool isOn, const AlertHandler& continueHandler,
                                  const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::reconnectionRequired(),
                     .message = isOn ? Localizable::blockwellAlertReconnectDescriptionOn()
                                     : Localizable::blockwellAlertReconnectDescriptionOff(),
                     .actions = continueOrCancel(continueHandler, cancelHandler),
                     .isError = false}) {}
};

struct BlockwellRequiresUpgradeAlert : SystemAlert {
  // Builds its buttons by hand because `continueOrCancel` would label the first one "Continue"
  // instead of "Upgrade".
  explicit BlockwellRequiresUpgradeAlert(const AlertHandler& continueHandler,
                                         const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::upgradeRequired(),
                     .message = Localizable::blockwellAlertUpgradeDescription() + "\n\n" +
                                Localizable::getPlusForFeature(),
                     .actions = {confirmative(Localizable::upgrade(), continueHandler),
                                 cancel(Localizable::cancel(), cancelHandler)},
                     .isError = false}) {}
};

struct KillSwitchConflictAlert : SystemAlert {
  // Passes no message to the base, since the override below supplies it. The buttons are spelled
  // out because the second reads "Not now", which `continueOrCancel` does not offer.
  explicit KillSwitchConflictAlert(const AlertHandler& confirmHandler,
                                   const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::turnKsOnTitle(),
                     .actions = {confirmative(Localizable::continue_(), reconnecting(confirmHandler)),
                                 cancel(Localizable::notNow(), cancelHandler)}}) {}

  /// Mentions split tunnelling while its feature flag is on.
  Text message() const override;
};

struct LANConnectionsKillSwitchConflictAlert : SystemAlert {
  // The note follows the description after a blank line when `connected` is true; otherwise the
  // message ends with the description.
  LANConnectionsKillSwitchConflictAlert(bool connected, const AlertHandler& confirmHandler,
                                        const AlertHandler& cancelHandler = nullptr)
      : SystemAlert({.title = Localizable::allowLanTitle(),
                     .message = Localizable::allowLanDescription() +
                                (connected ? "\n\n" + Localizable::allowLanNote() : ""),
                     .actions = {confirmative(Localizable::continue_(), reconnecting(confirmHandler)),
                                 cancel(Localizable::notNow(), cancelHandler)}}) {}
};

struct ProtocolDeprecatedAlert : SystemAlert {
  explicit ProtocolDeprecatedAlert(const AlertHandler& enableSmartProtocolHandler)
      : SystemAlert({.title = Localizable::alertProtocolDeprecatedTitle(),
                     .message = Localizable::alertProtocolDeprecatedBodyMacos()}),
        enableSmartProtocol(enableSmartProtocolHandler) {
    // Assigned in the body because the buttons use members of this struct, which are initialised
    // only after the `SystemAlert` base. Moving this into `Content` would read the strings before
    // they exist.
    actions = {confirmative(confirmTitle, enableSmartProtocol), cancel(dismissTitle, [] {})};
  }

  const std::string linkText = Localizable::alertProtocolDeprecatedLinkText();
  const std::string confirmTitle = Localizable::alertProtocolDeprecatedEnableSmart();
  const std::string dismissTitle = Localizable::alertProtocolDeprecatedClose();
  // The same handler that the confirming button holds, kept so that it can also be reached without
  // searching `actions`.
  const AlertHandler enableSmartProtocol;
};

struct IKEv2FerroliteConflictAlert : SystemAlert {
  // The parameters share their names with the members. In the `Content` above the member
  // initialisers, `disableFerroliteHandler` is the parameter, so the button gets its own copy and
  // does not read a member that is not yet initialised.
  IKEv2FerroliteConflictAlert(Text profileName, const AlertHandler& disableFerroliteHandler)
      : SystemAlert({.message = Localizable::splitTunnelingConnectToProfileAlertDescription(),
                     .actions = {confirmative(Localizable::connect(), disableFerroliteHandler),
                                 cancel(Localizable::cancel(), [] {})}}),
        profileName(std::move(profileName)),
        disableFerroliteHandler(disableFerroliteHandler) {}
  using SystemAlert::setIsError;

  // Worked out at each read from the `profileName` member, so a later change of that member shows
  // in the title. Without a name, the general wording is used.
  Text title() const override {
    return profileName ? Localizable::splitTunnelingConnectToProfileNameAlertTitle(*profileName)
                       : Localizable::splitTunnelingConnectToProfileAlertTitle();
  }

  Text profileName;
  const AlertHandler disableFerroliteHandler;
};

struct DiscourageBastionAlert : SystemAlert {
  DiscourageBastionAlert();
  using SystemAlert::setIsError;

  // This and `onActivate` start out null and are set after construction. Check them before a call,
  // since calling an empty `std::function` throws `std::bad_function_call`.
  std::function<void(bool)> onDontShowAgain;
  AlertHandler onActivate;
  /// Opens the learn-more page, unless replaced.
  AlertHandler onLearnMore;
};

}  // namespace tavoro::app_core
