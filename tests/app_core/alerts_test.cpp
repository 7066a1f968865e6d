/*
 * Checks what alerts say and what their buttons do, without showing any. `pressAll` runs a whole
 * alert and turns titles, styles and effects into one string, so a single comparison covers the
 * wiring as well as its order. Handlers, settings-change events and opened links all append to the
 * shared `effects`, which has to be cleared before an unrelated check. The remaining tests cover
 * computed texts, class names, error codes and the upsell source.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "app_core/alerts/account_alerts.h"
#include "app_core/alerts/connection_alerts.h"
#include "app_core/alerts/settings_alerts.h"
#include "app_core/alerts/system_extension_alerts.h"
#include "app_core/alerts/system_extension_tour.h"
#include "app_core/alerts/upsell_alerts.h"
#include "app_core/clients/link_opener.h"
#include "app_core/feature_flags/feature_flags_repository.h"
#include "domain/app_event.h"
#include "domain/user_initiated_vpn_change.h"
#include "domain/vpn_feature_flag_type.h"
#include "support/captured_log.h"

namespace tavoro::app_core {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::Optional;

class Alerts : public testing::Test {
 protected:
  /// Presses every button and dismisses the alert, and tells what came of each: "Title style effect...".
  std::string pressAll(const SystemAlert& alert) {
    // Indexed by the numeric value of the action's style, so this order must follow the
    // enumeration.
    static constexpr const char* styles[] = {"confirmative", "destructive", "secondary", "cancel"};
    effects.clear();
    for (const AlertAction& action : alert.actions) {
      effects += action.title + " " + styles[std::to_underlying(action.style)];
      // " none" marks a button without a handler. A handler that does nothing observable adds no
      // text, as in "Close cancel; ".
      action.handler ? action.handler() : void(effects += " none");
      effects += "; ";
    }
    // Comes after all the buttons, so its effect stands behind the last separator: "OK cancel no;
    // no".
    if (alert.dismiss) alert.dismiss();
    return effects;
  }

  std::string effects;
  const AlertHandler yes = [this] { effects += " yes"; };
  const AlertHandler no = [this] { effects += " no"; };
  // The token keeps the subscription alive for as long as the fixture exists.
  const platform::NotificationToken changes =
      subscribe(domain::AppEvent::userInitiatedVPNChange, [this](const platform::Notification& event) {
        const auto change = std::any_cast<domain::UserInitiatedVPNChange>(event.object);
        effects += std::holds_alternative<domain::UserInitiatedVPNChange::SettingsChange>(change.value)
                       ? " event"
                       : " ?";
      });
  // Replaces the real link opener for the test's duration, so pressing a link button records the
  // address and opens nothing.
  const platform::DependencyScope links = platform::overrideDependency<LinkOpener>(
      LinkOpener([this](const platform::URL& url) { effects += " " + url.absoluteString(); }));
};

TEST_F(Alerts, ButtonsRunTheirOwnHandlersAndAnnounceAChangeOfSettingsFirst) {
  // Each `pressAll` returns a copy of `effects`, so clearing it for the next entry leaves earlier
  // results intact. Where " event" stands before " yes", the change was announced before the
  // handler ran.
  const std::pair<std::string, std::string> cases[] = {
      {pressAll(AccountDeletionWarningAlert(yes, no)), "Continue confirmative yes; Cancel cancel no; "},
      {pressAll(ReconnectOnSmartProtocolChangeAlert(yes)), "Continue confirmative yes; Cancel cancel none; "},
      {pressAll(ReconnectOnSettingsChangeAlert(yes, no)),
       "Continue confirmative event yes; Cancel cancel no; "},
      {pressAll(LogoutWarningLongAlert(yes)), "Continue confirmative event yes; Cancel cancel none; "},
      {pressAll(KillSwitchConflictAlert(yes, no)), "Continue confirmative event yes; Not now cancel no; "},
      {pressAll(ProtocolDeprecatedAlert(yes)), "Update confirmative yes; Close cancel; "},
      {pressAll(TwoFactorAuthenticationRequiredAlert(no)), "OK confirmative; Disconnect cancel no; "},
      {pressAll(MaxSessionsAlert(2)), "Upgrade confirmative none; No thanks cancel none; "},
      {pressAll(ConnectingWithBadLANAlert({}, {}, yes, no)),
       "Enable Kill Switch confirmative yes; Continue destructive no; "},
      {pressAll(ProtocolNotAvailableForServerAlert(yes, no)),
       "Disconnect destructive yes; Cancel cancel no; "},
      {pressAll(LocationNotAvailableAlert()), "OK cancel none; "},
      {pressAll(LocationNotAvailableAlert("Work", nullptr, no)), "OK cancel no;  no"},
      {pressAll(SystemExtensionTourAlert(SystemExtensionTourAlert::FirstAppLaunch(), no)), " no"},
      {pressAll(UpgradeUnavailableAlert({}, platform::URL::parse("https://example.org/"))),
       "Account confirmative https://example.org/; Cancel cancel none; "},
      {pressAll(UpgradeUnavailableAlert()),
       "Account confirmative " + urlString(domain::VPNLink::accountDashboard) + "; Cancel cancel none; "}};
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);

  // `onLearnMore` is no button and `pressAll` does not reach it, so it is run directly on cleared
  // effects.
  effects.clear();
  DiscourageBastionAlert().onLearnMore();
  EXPECT_EQ(effects, " " + urlString(domain::VPNLink::learnMore));
}

TEST_F(Alerts, TextsFollowTheirArguments) {
  // Just a telling part of each text is compared. An absent text does not match, because
  // `Optional` needs a value.
  const std::pair<SystemAlert::Text, const char*> cases[] = {
      {MaintenanceAlert(MaintenanceAlert::CityName{"Bern"}).title(), "Bern servers under maintenance"},
      {MaintenanceAlert(std::nullopt).title(), "Server under maintenance"},
      {MaintenanceAlert(true).title(), "All servers in this country"},
      {MaintenanceAlert(false).title(), "All servers are under"},
      {MaxSessionsAlert(0).message(), "upgrade to Plus to get up to 10 "},
      {MaxSessionsAlert(2).message(), "to connect to this one."},
      {UserPlanDowngradedAlert(ReconnectInfo()).message(), "reconnecting"},
      {UpgradeOperatingSystemAlert({14, 0, 1}).message(), "macOS 14.0.1 or later"},
      {ConnectingWithBadLANAlert("10.0.0.1/8", {}, yes, no).message(),
       "'Unknown Interface' has the IP and prefix '10.0.0.1/8'"},
      {LANConnectionsKillSwitchConflictAlert(true, yes).message(), "Continue?\n\nNote"},
      {LogoutWarningLongAlert(yes).message(), "Do you want to continue?"},
      {DomainErrorAlert(domain::Alert("Title", "Body")).message(), "Body"}};
  for (const auto& [text, part] : cases) EXPECT_THAT(text, Optional(HasSubstr(part)));
  // Passing nothing and passing `std::nullopt` select different constructors, and with them a
  // different kind of alert.
  EXPECT_EQ(MaintenanceAlert().type, MaintenanceAlert::MaintenanceAlertType::alert);
  EXPECT_EQ(MaintenanceAlert(std::nullopt).type, MaintenanceAlert::MaintenanceAlertType::notification);
  // Pins the full length in bytes, so a lost or added character shows up without repeating the
  // text here.
  EXPECT_EQ(TwoFactorAuthenticationRequiredAlert().message().value().size(), 201);
  EXPECT_THAT(DelinquentUserAlert().message(),
              Optional(EndsWith("unpaid invoices at account.tavorovpn.example")));
}

TEST_F(Alerts, TheRetryTimeIsInMinutesRoundedUpWithWholeDays) {
  // The fraction is dropped before rounding up: 60.9 becomes 60 and gives 1, 61 gives 2, and 0.9
  // becomes 0 and gives 0. Days are turned into minutes as well, so 90000 seconds give 1500 and
  // not the 60 left over after a whole day.
  const std::pair<double, int> minutes[] = {{0.9, 0},   {59, 1},       {60.9, 1},    {61, 2},
                                            {3661, 62}, {86400, 1440}, {90000, 1500}};
  for (const auto& [seconds, count] : minutes)
    EXPECT_EQ(TooManyCertificateRequestsAlert(seconds).message(),
              Localizable::vpnauthTooManyCertsRetryAfter(count));
  // Values that cannot be a waiting time fall back to the text without one. 0x1p63 is the smallest
  // positive double too large for a signed 64-bit integer, so it must be caught before any
  // conversion to one.
  for (const std::optional<double> unusable :
       std::vector<std::optional<double>>{std::nullopt, NAN, INFINITY, 0x1p63, -120})
    EXPECT_EQ(TooManyCertificateRequestsAlert(unusable).message(),
              Localizable::vpnauthTooManyCertsDescription());
}

TEST_F(Alerts, ComputedTextsFollowTheirSourceAndIgnoreAssignment) {
  KillSwitchConflictAlert killSwitch(yes);
  // The assigned text is ignored, because this message is worked out anew whenever it is read.
  killSwitch.setMessage("split tunneling");
  EXPECT_THAT(killSwitch.message(), Optional(Not(HasSubstr("split tunneling"))));
  // The same alert object picks up the flag without being rebuilt.
  FeatureFlagsRepository::shared()->setFlagOverride(domain::VPNFeatureFlagType::ferroliteMacOS, true);
  EXPECT_THAT(killSwitch.message(), Optional(HasSubstr("split tunneling\n• You won't")));
  // The repository is shared by the whole process, so an override left in place would change the
  // texts seen by later tests.
  FeatureFlagsRepository::shared()->resetOverrides();

  IKEv2FerroliteConflictAlert conflict(std::nullopt, yes);
  EXPECT_EQ(conflict.title(), "Connect with IKEv2 protocol?");
  // The title is derived on reading, so setting the profile after construction still changes it.
  conflict.profileName = "Work";
  EXPECT_EQ(conflict.title(), "Connect to Work?");
}

TEST_F(Alerts, AnAlertIsNamedByItsOwnClass) {
  const LogoutWarningLongAlert alert(yes);
  // Through a reference to the base class the name must still be that of the object's own class.
  EXPECT_EQ(static_cast<const LogoutWarningAlert&>(alert).className(), "LogoutWarningLongAlert");
  EXPECT_EQ(BastionUpsellAlert().className(), "BastionUpsellAlert");
  EXPECT_EQ(SystemAlert::className<MITMAlert>(), "MITMAlert");
  // The enumerators share a name but belong to different alerts, and must not compare equal once
  // wrapped in `Error`.
  EXPECT_NE(Error(ReconnectOnSettingsChangeAlert::userCancelled),
            Error(ReconnectOnSmartProtocolChangeAlert::userCancelled));
}

TEST_F(Alerts, OnlyASystemExtensionErrorMakesAnInstallingAlert) {
  using Code = OSSystemExtensionError::Code;
  const auto messageFor = [](Code code) {
    return SysexInstallingErrorAlert::from(OSSystemExtensionError{code})->message();
  };
  // An unrelated error yields a null pointer, so callers have to check before they use the result.
  EXPECT_EQ(SysexInstallingErrorAlert::from(Error::posix(EPERM)), nullptr);
  EXPECT_THAT(messageFor(Code{13}),
              Optional(EndsWith("Extensions: your authorization is required to continue.")));
  // A code without a text of its own is shown as its number in hexadecimal.
  EXPECT_THAT(messageFor(Code::unknown), Optional(EndsWith("(Error 0x4b555853)")));

  EXPECT_STREQ(Error(OSSystemExtensionError{Code::unknown}).what(),
               "TavoroVPNSystemExtensionErrorDomain 0x4b555853");
  EXPECT_EQ(asTavoroVPNError(Code::authorizationRequired).charCode, domain::fourCharCode("SXAR"));
  // Numbers outside the known range share one fallback code: -1 and 0 lie below it, and 14 is just
  // past the 13 used above.
  for (const int number : {-1, 0, 14})
    EXPECT_EQ(asTavoroVPNError(Code{number}).charCode, domain::fourCharCode("SXDF"));
}

TEST_F(Alerts, UpsellsNameTheirSourceAndTheCooldownContinuesWithItsConfirmativeButton) {
  const test::CapturedLog log(logging::Level::critical);
  EXPECT_EQ(CustomizationUpsellAlert().modalSource(), UpsellModalSource::allowLan);
  EXPECT_EQ(WelcomeScreenAlert(WelcomeScreenAlert::Complete()).modalSource(), std::nullopt);
  EXPECT_EQ(UpsellAlert().modalSource(), std::nullopt);
  // Three sources were read but one message was logged: the plain `UpsellAlert` reports that it
  // names no source, while the welcome screen returns none silently.
  EXPECT_THAT(log.messages(), ElementsAre("Not implemented"));

  ConnectionCooldownAlert cooldown({}, 60, false, yes);
  // A cancel button is put in front, so continuing with whichever action comes first would run
  // `no`.
  cooldown.actions.insert(cooldown.actions.begin(), {"Close", PrimaryActionType::cancel, no});
  cooldown.continueAction();
  cooldown.actions.clear();
  // Without a confirmative button there is nothing to run, and continuing leaves the effects
  // unchanged.
  cooldown.continueAction();
  EXPECT_EQ(effects, " yes");
}

}  // namespace
}  // namespace tavoro::app_core
