/*
 * Checks how the app's dependencies behave when a value is registered, missing or replaced, and
 * what a few small clients report or log. Most checks provoke a result and then read it back from
 * a recorder: captured issues for dependencies without a value, captured log messages for links
 * and crash reports. The recorder is created before the calls it watches, because it is the
 * evidence that a misuse was noticed. The crash reporting test also swaps in a client that keeps
 * its events in memory, so nothing is sent out.
 */
#include <gmock/gmock.h>

#include "app_core/alerts/push_alert.h"
#include "app_core/clients/link_opener.h"
#include "app_core/clients/server_change_authorizer.h"
#include "app_core/clients/settings_storage.h"
#include "app_core/connection/connection_clients.h"
#include "app_core/constants.h"
#include "app_core/crash_reporting_helper.h"
#include "support/captured_issues.h"
#include "support/captured_log.h"
#include "support/run_task.h"

namespace tavoro::app_core {
namespace {

using platform::dependency;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

TEST(DependencyClients, TheApplicationRegistersLiveValuesAndAMissingOneIsReported) {
  const test::CapturedIssues issues;
  // The live context lasts for the next few calls, and the switch back to test must come before
  // the last lookup. That lookup shows that the value registered as live is not what a test
  // receives.
  platform::setDependencyContext(platform::DependencyContext::live);
  ServerChangeAuthorizer::setLiveValue(ServerChangeAuthorizer::availableValue());
  const auto live = dependency<ServerChangeAuthorizer>().serverChangeAvailability();
  dependency<PushAlertKey>()(nullptr);
  platform::setDependencyContext(platform::DependencyContext::test);

  EXPECT_TRUE(std::holds_alternative<ServerChangeAuthorizer::Available>(live));
  EXPECT_NE(dependency<ServerChangeAuthorizer>().serverChangeAvailability(), live);
  // The authorizer had its live value registered and so adds no issue. The push alert had none,
  // and calling it is reported by its key's name instead of failing.
  EXPECT_THAT(issues.values(), ElementsAre(HasSubstr("PushAlertKey")));
}

TEST(DependencyClients, EndpointsThatAreNotSuppliedAreReportedAndTheOtherTestValuesAreHarmless) {
  const test::CapturedIssues issues;
  test::run(dependency<ConnectToVPNKey>()({}, std::nullopt, std::nullopt));
  EXPECT_EQ(test::run(dependency<VPNConnectionStatusKey>()()).caseName(), "disconnected");
  // The default status stream ends at once with no element, so code that loops over it finishes
  // instead of hanging.
  EXPECT_FALSE(test::run(dependency<VPNConnectionStatusPublisherKey>()().next()));

  EXPECT_THROW(dependency<ConnectionIntentStorage>().getConnectionIntent(), Error);
  const SettingsStorage settings{.getEnvironment = SettingsStorage::EnvironmentSettings::empty};
  settings.getEnvironment();
  EXPECT_EQ(test::run(settings.getBlockwell()), domain::BlockwellType::off);
  EXPECT_THROW(test::run(settings.setBlockwell(domain::BlockwellType::level1)), Error);
  // The matcher is exact and ordered, so it also proves that the VPN lookups and the supplied
  // getEnvironment reported nothing. getBlockwell reports an issue yet still returns off, whereas
  // setBlockwell reports and throws.
  EXPECT_THAT(issues.values(), ElementsAre("Unimplemented: 'ConnectionIntentStorage.getConnectionIntent'",
                                           HasSubstr("getBlockwell"), HasSubstr("setBlockwell")));
}

TEST(LinkOpener, OpensAURLAsItIsWrittenAndLogsWhatItCannotOpen) {
  const test::CapturedLog log;
  std::vector<std::string> opened;
  const LinkOpener opener([&](const platform::URL& url) { opened.push_back(url.absoluteString()); });
  // The empty text never reaches the callback. It is logged after the prefix, which is why the
  // expected message ends in a space.
  opener.open("");
  opener.open("settings:org.example.Pane?point=a_b");
  // This goes through the built-in opener rather than the recording one, so it adds a log message
  // and nothing to the opened list.
  LinkOpener::builtInValue().open("--help");
  EXPECT_THAT(opened, ElementsAre("settings:org.example.Pane?point=a_b"));
  EXPECT_THAT(log.messages(), ElementsAre("Invalid url: ", StartsWith("Opening a link")));
}

TEST(Constants, AnyTierButFreeAndPlusHasTestServers) {
  EXPECT_EQ(serverTierName(0), "Free Servers");
  EXPECT_EQ(serverTierName(2), "Plus Servers");
  for (const int tier : {-1, 1, 3}) EXPECT_EQ(serverTierName(tier), "TEST Servers");
}

struct RecordingCrashClient final : platform::CrashReportClient {
  void send(const platform::CrashReportEvent& event, const platform::CrashReportOptions& options) override {
    // The DSN comes first, so an expectation can tell which set-up produced an event. An event
    // without an error must carry a message, as value() throws on an empty optional.
    sent.push_back(options.dsn + " " +
                   (event.error ? event.error->what() : event.message.value() + event.extra.dump()));
  }

  std::vector<std::string> sent;
};

TEST(CrashReporting, SendsOnlyWhileTheUserAllowsItAndKeepsItsFirstSetUp) {
  const test::CapturedLog log;
  const auto client = std::make_shared<RecordingCrashClient>();
  const auto scope = platform::overrideDependency<platform::CrashReportClientKey>(client);
  // Static storage lets the lambda below read the flag without a capture, and keeps it alive for
  // as long as the helper holds that lambda.
  static bool allowed = true;
  EXPECT_EQ(CrashReportingHelper::shared(), nullptr);
  CrashReportingHelper::setupCrashReporting(
      "first", [] { return allowed; }, nullptr);
  // The second set-up is refused with a critical log entry. Both its name and its permission are
  // dropped: the events below still carry "first", and sending still stops when allowed turns
  // false.
  CrashReportingHelper::setupCrashReporting(
      "second", [] { return true; }, nullptr);
  EXPECT_EQ(log.waitForMessage("already set up").level, logging::Level::critical);

  // The permission is asked for at each report, not once at set-up. The round with true sends two
  // events, and the round with false logs two refusals.
  for (const bool choice : {true, false}) {
    allowed = choice;
    CrashReportingHelper::shared()->log(Error("Domain", 1, "broken"));
    CrashReportingHelper::shared()->log("note", {{"count", 1}});
  }
  EXPECT_THAT(client->sent, ElementsAre("first broken", R"(first note{"count":1})"));
  EXPECT_EQ(log.count("Crash reports sharing is disabled. Won't send error report."), 2);
  // Entry 0 is the "already set up" message, so the refusals are at 1 and 2. The plain note has no
  // error and is logged with "nil".
  EXPECT_EQ(log.values().at(1).metadata.at("error"), "broken");
  EXPECT_EQ(log.values().at(2).metadata.at("error"), "nil");
}

}  // namespace
}  // namespace tavoro::app_core
