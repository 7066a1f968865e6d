/*
 * Checks the values and services that the whole domain shares: event names and their delivery,
 * alert texts, error descriptions, web links and settings fixed once per process. Where the result
 * depends on the bundle, a test overrides its info for as long as a scope lives. Reported issues
 * are captured and waited for, so bad input can be checked by both its fallback and its message.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "domain/alert.h"
#include "domain/app_context.h"
#include "domain/app_event.h"
#include "domain/domain_constants.h"
#include "domain/domain_user_defaults.h"
#include "domain/resource_bundle.h"
#include "domain/tavoro_vpn_error.h"
#include "domain/vpn_feature_flag_type.h"
#include "domain/vpn_link.h"
#include "platform/error/user_info_keys.h"
#include "platform/runtime/async_stream.h"
#include "support/captured_issues.h"
#include "support/run_task.h"

namespace tavoro::domain {
namespace {

using platform::Notification;
using testing::ElementsAre;

// The caller must keep the result in a variable; a discarded scope would end the override at once.
platform::DependencyScope withInfo(nlohmann::json info) {
  return platform::overrideDependency<platform::MainBundleKey>({"/", std::nullopt, std::move(info)});
}

TEST(AppEvent, NamesLeadBackToTheirEventsAndOthersAreReported) {
  const test::CapturedIssues issues;
  for (const AppEvent event : allCases<AppEvent>()) EXPECT_EQ(appEventFromName(name(event)), event);
  EXPECT_EQ(name(AppEvent::ferrolite), "ferroliteVPNAppNotification");
  EXPECT_EQ(appEventFromName("hasConnected"), AppEvent::hasConnected);
  // The suffix is taken off once, so a doubled one leaves userIpVPNAppNotification, the raw value
  // in the reported issue. A name with no suffix is accepted, as the line above shows.
  EXPECT_EQ(appEventFromName("userIpVPNAppNotificationVPNAppNotification"), std::nullopt);
  EXPECT_THAT(issues.waitFor(1),
              ElementsAre("Expected AppEvent object with rawValue: userIpVPNAppNotification, got nil"));
}

TEST(AppEvent, ReachesObserversSubscribersAndPublishersUntilTheyLeave) {
  std::vector<int> observed;
  std::vector<int> fromSender;
  const auto recordIn = [](std::vector<int>& objects) {
    return [&objects](const Notification& posted) { objects.push_back(std::any_cast<int>(posted.object)); };
  };
  AppEventObserver observer;
  observer.subscribe({AppEvent::userIp, AppEvent::natType}, recordIn(observed));
  // Hears posts from this sender alone. The first post has no sender and is skipped, so just the 2
  // arrives. The observer serves merely as an identity here.
  const auto token = subscribe(AppEvent::userIp, recordIn(fromSender), {.sender = &observer});
  // Made before the posts and read after them, so the stream has to hold the event until next()
  // asks for it.
  auto stream = publisher(AppEvent::natType);

  post(AppEvent::userIp, 1);
  // Leaves one event and keeps the other: the 2 no longer arrives, the 3 still does.
  observer.unsubscribe(AppEvent::userIp);
  post(AppEvent::userIp, 2, {}, &observer);
  post(AppEvent::natType, 3, {{"strict", true}});

  EXPECT_THAT(observed, ElementsAre(1, 3));
  EXPECT_THAT(fromSender, ElementsAre(2));
  EXPECT_TRUE(test::run(stream.next())->userInfo.contains("strict"));
}

TEST(Alert, FillsInOnlyWhatIsMissing) {
  EXPECT_EQ(Alert(), Alert("Error", "An error occurred."));
  // An empty text that was passed in counts as given and stays empty.
  EXPECT_EQ(Alert("", "").message.text(), "");
  const Error::UserInfo reason{{std::string(platform::localizedFailureReasonKey), std::string("Offline")}};
  // The failure reason becomes the title, and the empty description gives way to the default
  // message.
  EXPECT_EQ(Alert::fromLocalizedError(Error("Net", 1, "", reason)), Alert("Offline", "An error occurred."));
  EXPECT_EQ(Alert::fromLocalizedError(Error("Net", 1, "No route.")), Alert("Error", "No route."));
}

TEST(TavoroVPNError, IsDescribedByItsCodeUnlessItHasWordsOfItsOwn) {
  TavoroVPNError error{.charCode = fourCharCode("SXUK")};
  // The first character is the lowest byte: S is 0x53, X 0x58, U 0x55 and K 0x4b, which reads
  // 0x4b555853.
  EXPECT_EQ(Error(error).localizedDescription(), "TavoroVPNErrorDomain 0x4b555853");
  error.errorDescription = "It broke.";
  error.underlyingError = Error::posix(EIO);
  const auto info = Error(error).userInfo();
  EXPECT_EQ(std::any_cast<std::string>(info.at("NSLocalizedDescription")), "It broke.");
  EXPECT_TRUE(std::any_cast<Error>(info.at("NSUnderlyingError")).isPosix(EIO));
}

TEST(VPNLink, CarriesTheReferrerOnceAndBeforeTheFragment) {
  // The trailing slash must not be doubled when a path is added. The account dashboard has a host
  // of its own, which this setting leaves alone.
  const auto scope = withInfo({{"ProductSiteURL", "https://vpn.test/"}});
  const std::pair<VPNLink, std::string_view> cases[] = {
      {VPNLink::support, "https://vpn.test/support?ref=mac"},
      {VPNLink::orreryMacOS, "https://vpn.test/support/custom-dns?ref=mac#macos"},
      {VPNLink::systemExtensionsInstallationHelp, "https://vpn.test/support/system-extensions?ref=mac"},
      {VPNLink::systemExtensionsInstallationHelpMacOS15,
       "https://vpn.test/support/system-extensions?ref=mac#macos15"},
      {VPNLink::accountDashboard, "https://account.tavorovpn.example/dashboard?ref=mac"},
  };
  for (const auto& [link, address] : cases) EXPECT_EQ(url(link).absoluteString(), address);
  for (const VPNLink link : allVPNLinks()) {
    // The comparison is with the whole query, so a second referrer would fail it.
    EXPECT_EQ(url(link).query(), "ref=mac");
    EXPECT_EQ(vpnLinkFromRawValue(rawValue(link)), link);
  }
}

TEST(VPNLink, ABadSiteSettingLeadsToTheMakersHomePage) {
  const test::CapturedIssues issues;
  const auto scope = withInfo({{"ProductSiteURL", "not a site"}, {"MakerSiteURL", ""}});
  EXPECT_EQ(url(VPNLink::support).absoluteString(), "https://tavoro.example");
  // The path is joined on before the address is checked, so the message shows both parts.
  EXPECT_THAT(issues.waitFor(1), ElementsAre("URL not a site/support is not a valid URL string!"));
}

TEST(Domain, ProcessWideValuesAreFixedOnFirstUse) {
  {
    const auto scope = withInfo({{"AppIdentifierPrefix", "TEAM."}});
    // The first use fixes the group name, so it still holds the prefix after the scope has ended.
    // This needs a process in which nothing has read it before.
    EXPECT_EQ(domainUserDefaults(), platform::UserDefaults::suite("TEAM.group.tavorovpn.mac"));
  }
  EXPECT_EQ(DomainConstants::AppGroups::main(), "TEAM.group.tavorovpn.mac");

  platform::setDependencyContext(platform::DependencyContext::live);
  defaultAppContext = AppContext::wireGuardExtension;
  // This first read in the live context fixes the value; the assignment that follows comes too
  // late to change it.
  EXPECT_EQ(clientIdKey(appContext()), "WireGuardId");
  defaultAppContext = AppContext::mainApp;
  EXPECT_EQ(appContext(), AppContext::wireGuardExtension);
  // In the test context the value fixed above doesn't apply, so the key is "Id" and not
  // "WireGuardId".
  platform::setDependencyContext(platform::DependencyContext::test);
  EXPECT_EQ(clientIdKey(appContext()), "Id");

  EXPECT_EQ(domainResourceBundle().bundleURL().filename(), "Domain_Domain.bundle");
}

// Checked while compiling: the flag is known by its longer name alone.
static_assert(isPresent<VPNFeatureFlagType>("DisplayPortForwarding") &&
              !isPresent<VPNFeatureFlagType>("PortForwarding"));

}  // namespace
}  // namespace tavoro::domain
