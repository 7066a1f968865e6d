/*
 * Exercises feature flags from their JSON form through local storage to fetching over HTTPS. A
 * lookup consults an override first and then the flags stored for a user, and its last argument
 * says whether to reload from storage or keep an earlier answer. The storage tests work on a
 * defaults file in a temporary folder. The fetching tests add a scripted local server and a
 * session whose user decides where the answer is stored. Flags become visible only once the
 * repository's current user matches that user.
 */
#include <unordered_set>

#include <gmock/gmock.h>

#include "api/qx_api_service.h"
#include "app_core/feature_flags/checked_feature_flags_repository.h"
#include "app_core/feature_flags/core_feature_flag_type.h"
#include "app_core/feature_flags/local_data_sources.h"
#include "foundation/qx_log.h"
#include "support/credential_store.h"
#include "support/decoding.h"
#include "support/https_server.h"
#include "support/run_task.h"
#include "support/temporary_folder.h"
#include "support/test_clock.h"
#include "transport/environment.h"

namespace tavoro::app_core {
namespace {

using namespace std::chrono_literals;
using enum CoreFeatureFlagType;
using platform::UserDefaults;
using testing::ElementsAre;

const FeatureFlags planOn{{{"DynamicPlan", true}}};

TEST(FeatureFlagValues, HaveOneCodedFormAndTheFirstOfANameDecides) {
  const FeatureFlagVariant variant{"b", true, FeatureFlagVariantPayload{"json", {"{}"}}};
  // DynamicPlan appears twice with opposite values. The first entry says false, so isEnabled gives
  // false, while the coded form keeps both entries in order.
  const FeatureFlags flags{{{"DynamicPlan", false, variant}, {"DynamicPlan", true}, {"IOSPaymentsV2", true}}};
  test::expectJSONForm(flags, R"({"flags": [
      {"name": "DynamicPlan", "enabled": false,
       "variant": {"name": "b", "enabled": true, "payload": {"type": "json", "value": "{}"}}},
      {"name": "DynamicPlan", "enabled": true}, {"name": "IOSPaymentsV2", "enabled": true}]})");
  EXPECT_FALSE(flags.isEnabled(dynamicPlan));
  EXPECT_TRUE(flags.isEnabled(paymentsV2));
  EXPECT_FALSE(flags.isEnabled(splitStorage));
  // The set holds flags twice and planOn once, so a size of 2 requires the hash to agree with
  // equality.
  EXPECT_EQ((std::unordered_set{flags, planOn, flags}.size()), 2);
  // A payload value must be text. A number and an explicit null fail with the same description, so
  // null is not treated as a missing value.
  for (const std::string value : {"1", "null"}) {
    EXPECT_EQ(test::decodingErrorOf<FeatureFlagVariantPayload>(R"({"type": "", "value": )" + value + "}")
                  .debugDescription,
              "Wrong type for MyValue");
  }
}

// Gives a test its own defaults file. The members are initialized in declaration order, so the
// folder must stay ahead of the defaults, and the defaults ahead of the repository built on them.
class FeatureFlagStores : public testing::Test {
 protected:
  const test::TemporaryFolder folder;
  const UserDefaults defaults{folder / "flags.plist"};
  const std::shared_ptr<FeatureFlagsRepository> repository =
      FeatureFlagsRepository::makeFeatureFlagsRepository(defaults);
};

TEST_F(FeatureFlagStores, ReadsWithoutAReloadKeepTheFirstAnswerForTheRun) {
  DefaultLocalFeatureFlagsDatasource local(defaults);
  local.upsertFlags(planOn, "a");
  local.upsertFlags({}, "b");
  // This read fixes the answer for later reads without a reload, whichever user they name. That is
  // why "b" gets planOn below although its stored flags are empty, and why cleaning "a" does not
  // change it.
  EXPECT_EQ(local.getFeatureFlags("a", false), planOn);
  local.cleanFlags("a");
  EXPECT_EQ(local.getFeatureFlags("b", false), planOn);
  // A reload separates two cases: "a" was cleaned and has no entry, giving nullopt, while "b" has
  // a stored but empty set.
  EXPECT_EQ(local.getFeatureFlags("a", true), std::nullopt);
  EXPECT_EQ(local.getFeatureFlags("b", true), FeatureFlags());

  // Data that cannot be decoded reads as no flags rather than throwing, and cleaning one user then
  // removes the whole damaged entry.
  defaults.setData("tavorocore.featureflag", platform::toData("damaged"));
  EXPECT_EQ(local.getFeatureFlags("b", true), std::nullopt);
  local.cleanFlags("b");
  EXPECT_EQ(defaults.data("tavorocore.featureflag"), std::nullopt);
}

TEST_F(FeatureFlagStores, AnyPayloadTextReadsBackAndLeavesTheOtherUsersFlags) {
  // The payload text looks like a null marker but is ordinary text, and it must come back
  // unchanged.
  const FeatureFlagVariant variant{"b", true, FeatureFlagVariantPayload{"string", {"$null"}}};
  const FeatureFlags withPayload{{{"DynamicPlan", true, variant}}};
  DefaultLocalFeatureFlagsDatasource local(defaults);
  local.upsertFlags(planOn, "a");
  local.upsertFlags(withPayload, "b");
  EXPECT_EQ(local.getFeatureFlags("a", true), planOn);
  EXPECT_EQ(local.getFeatureFlags("b", true), withPayload);
}

TEST_F(FeatureFlagStores, EntriesMoveOutOfTheStandardDefaultsUnlessThoseAreTheSameFile) {
  // The standard defaults are shared beyond this test, so the unrelated entry serves two ends: it
  // proves that the move takes nothing else along, and it is removed at the end.
  const UserDefaults standard = UserDefaults::standard();
  standard.set("unrelated", true);
  FeatureFlagsRepository original(standard);
  original.setUserId("a");
  original.setFlagOverride(splitStorage, true);
  DefaultLocalFeatureFlagsDatasource(standard).upsertFlags(planOn, "a");

  std::filesystem::create_directory_symlink(standard.file().parent_path(), folder / "link");
  // The order matters. The first destination is the standard file itself, reached through a
  // symbolic link, so a comparison of paths as text would miss that they are the same and the move
  // could delete its own result. The second is a different file, and the entries must still be
  // there to move into it.
  for (const UserDefaults& destination :
       {UserDefaults(folder / "link" / standard.file().filename()), defaults}) {
    FeatureFlagsRepository moved(destination);
    EXPECT_TRUE(moved.isEnabled(dynamicPlan, true));
    EXPECT_TRUE(moved.isEnabled(splitStorage, true));
  }
  EXPECT_EQ(standard.dictionaryRepresentation(), R"({"unrelated": true})"_json);
  standard.removeObject("unrelated");
}

TEST_F(FeatureFlagStores, AnOverrideWinsForEveryUserAndOutlastsTheFetchedFlags) {
  const test::Recorder<std::string> log;
  // The callback holds its own copy of the recorder, and that copy records into the same list. It
  // therefore stays valid if the callback outlives this test.
  foundation::QXLog::setCallback(
      [log](std::string_view message, foundation::LogLevel) { log(std::string(message)); });
  DefaultLocalFeatureFlagsDatasource(defaults).upsertFlags(planOn, "a");
  repository->setUserId("a");
  repository->setFlagOverride(dynamicPlan, true);
  repository->setFlagOverride(dynamicPlan, false);
  EXPECT_FALSE(repository->isEnabled(dynamicPlan, true));
  // The first reset removes the override and the second finds none, which gives the last two
  // messages. Setting the override twice accounts for the two before them.
  repository->resetFlagOverride(dynamicPlan);
  repository->resetFlagOverride(dynamicPlan);
  EXPECT_THAT(log.values(), ElementsAre("Feature flag DynamicPlan overridden.  Override value: true",
                                        testing::_, "Override feature flag DynamicPlan successfully removed.",
                                        "flag: dynamicPlan not found in localDataSource 🤷🏻"));

  // With the override gone, the flags stored for "a" decide again. An empty user identifier, or no
  // user at all, finds no flags and gives false.
  EXPECT_TRUE(repository->isEnabled(dynamicPlan, true));
  EXPECT_FALSE(repository->isEnabled(dynamicPlan, "", true));
  repository->clearUserId();
  EXPECT_FALSE(repository->isEnabled(dynamicPlan, true));

  repository->setFlagOverride(splitStorage, true);
  // The reset drops the fetched flags of "a" but leaves the override, which then applies even to a
  // user who never had any flags.
  repository->resetFlags();
  EXPECT_FALSE(repository->isEnabled(dynamicPlan, "a", true));
  EXPECT_TRUE(repository->isEnabled(splitStorage, "anyone", true));
}

// Adds a server and a signed-in session to the stores. The credential's session identifier must
// equal the service's sessionUID for the token to be found, and its userID "a" is the user under
// whom fetched flags are stored. The server is declared before the service because the service's
// environment takes the server's URL.
class FeatureFlagFetching : public FeatureFlagStores {
 protected:
  FeatureFlagFetching() {
    credentials->put({.sessionID = "uid", .accessToken = "token", .userID = "a"});
    service->setAuthDelegate(credentials);
  }

  const test::Answer planIsOn{200,
                              R"({"Code": 1000, "Toggles": [{"Name": "DynamicPlan", "Enabled": true}]})"};
  const platform::DependencyScope trust = test::trustTestAuthority();
  test::HTTPSServer server;
  const std::shared_ptr<test::CredentialStore> credentials = std::make_shared<test::CredentialStore>();
  const std::shared_ptr<api::QXAPIService> service = std::make_shared<api::QXAPIService>(
      transport::Environment({.defaultHost = server.url(), .enableDoh = false}),
      api::APIServiceOptions{.sessionUID = "uid"});
  CheckedFeatureFlagsRepository checked{repository};
};

TEST_F(FeatureFlagFetching, AnAnswerIsStoredForTheSessionsUserAndAFailureChangesNothing) {
  // The answers are used up in order by the fetches that reach the server: the flags, a success
  // without its Toggles, and a refusal.
  server.script({planIsOn, {200, R"({"Code": 1000})"}, {422, R"({"Code": 2001, "Error": "No"})"}});
  repository->setUserId("b");
  // No service has been set yet, so this fetch completes without a request and uses up no scripted
  // answer.
  test::run(repository->fetchFlags());
  EXPECT_TRUE(server.requests().empty());

  checked.setApiService(service);
  test::run(checked.fetchFlags());
  EXPECT_EQ(server.requests().at(0).path, "/feature/v2/frontend");
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer token");
  // The current user is still "b" while the answer went to the session's user "a". Switching the
  // user makes the flag visible without another fetch.
  EXPECT_FALSE(checked.isEnabled(dynamicPlan, true));
  repository->setUserId("a");
  EXPECT_TRUE(checked.isEnabled(dynamicPlan, true));

  // The plain repository passes the decoding failure on, while the checked one below swallows the
  // 422. The count of three requests shows that both went out, and the stored flag survives both.
  EXPECT_THROW(test::run(repository->fetchFlags()), Error);
  test::run(checked.fetchFlags());
  EXPECT_EQ(server.requests().size(), 3);
  EXPECT_TRUE(checked.isEnabled(dynamicPlan, true));
}

TEST_F(FeatureFlagFetching, TheCheckedFetchGivesUpAfterFiveSeconds) {
  // The handler drops its respond callback, so the deadline is what ends this fetch.
  server.handleLater([](const test::ReceivedRequest&, const test::HTTPSServer::Respond&) {});
  checked.setApiService(service);
  const auto clock = std::make_shared<test::TestClock>();
  const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  const platform::TaskHandle fetch = platform::spawn([this] { return checked.fetchFlags(); });
  server.waitForRequests(1);
  // The clock may move only after the deadline is registered, or the advance would not count
  // towards it. At 4999 ms the alarm is still pending, and one more millisecond reaches the 5000.
  clock->waitForAlarms(1);
  clock->advance(4999ms);
  clock->waitForAlarms(1);
  EXPECT_FALSE(checked.hasFetchedFlags());
  clock->advance(1ms);
  test::run(fetch.wait());
  // The fetch counts as done after giving up, although no flags arrived.
  EXPECT_TRUE(checked.hasFetchedFlags());
}

}  // namespace
}  // namespace tavoro::app_core
