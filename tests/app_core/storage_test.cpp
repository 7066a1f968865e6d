/*
 * Writes the connection status, the recents, the settings and the unauthenticated session through
 * their own keys and storage types, then reads them back or looks at their stored form. The
 * fixture replaces the signed-in user with one whose name a test may change at any point, which
 * moves per-user data to other keys. It also notes the content of the shared status file at each
 * widget reload, so the tests can check both how often reloads come and what a reader finds then.
 * Failures are looked for in the captured log.
 */
#include "stores/storage.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app_core/connection/vpn_connection_status.h"
#include "app_core/storage/app_storage_keys.h"
#include "app_core/storage/group_container.h"
#include "app_core/storage/recents_storage.h"
#include "app_core/storage/unauth_keychain.h"
#include "domain/domain_user_defaults.h"
#include "platform/widgets/widget_center.h"
#include "stores/auth_keychain.h"
#include "support/captured_log.h"
#include "support/decoding.h"
#include "support/secret_service.h"

namespace tavoro::app_core {
namespace {

using namespace connection_status;
using platform::Shared;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// One field answers for both the ID and the name, so resetting it leaves neither.
struct SignedInUser final : stores::AuthKeychainHandle {
  std::optional<std::string> userId() const override { return name; }
  std::optional<std::string> username() const override { return name; }

  std::optional<std::string> name;
};

class AppStorage : public testing::Test {
 protected:
  const test::CapturedLog log;
  const std::shared_ptr<SignedInUser> user = std::make_shared<SignedInUser>();
  // Declared after user, because its initializer reads that member.
  const platform::DependencyScope scope =
      platform::overrideDependency<stores::AuthKeychainHandleDependencyKey>(user);
  /// What a widget would find in the status file at each reload.
  std::vector<std::string> reloads;
  // Reads the file while the notification is being delivered, so an entry shows what was on disk
  // at that moment. The callback fills reloads through this, so reloads must be declared first and
  // outlive the token.
  const platform::NotificationToken widgets = platform::NotificationCenter::default_().addObserver(
      platform::reloadWidgetTimelinesNotification, [this](const platform::Notification&) {
        reloads.push_back(test::contentOf(mainGroupContainer() / "shared/vpnConnectionStatus.json"));
      });
};

class ConnectionStatus : public AppStorage {
 protected:
  ConnectionStatus() { details.server.logical.name = "CH#1"; }

  const domain::ConnectionSpec spec = domain::RecentConnection::defaultFastest().connection;
  // One day after the reference date, which gives the 86400 seconds expected in the file.
  VPNConnectionActual details{.connectedDate = platform::referenceDate + std::chrono::days(1),
                              .natType = domain::NATType::moderateNAT};
};

TEST_F(ConnectionStatus, EachCaseGivesWhatItKnowsAndSurvivesItsFile) {
  struct Case {
    VPNConnectionStatus status;
    std::string name;
    bool hasSpec, hasActual, hasServer;
  };
  // The order matters: the checks after the loop pick the first and fourth rows by index. A
  // resolving status may hold details without a spec, and connecting has a server but no details
  // yet, so server() can't depend on actual() alone.
  const Case cases[] = {{{}, "resolving", false, false, false},
                        {Resolving{{std::nullopt, details}}, "resolving", false, true, true},
                        {Disconnected(), "disconnected", false, false, false},
                        {Connected{{spec, details}}, "connected", true, true, true},
                        {Connecting{{spec, details.server}}, "connecting", true, false, true},
                        {Disconnecting{{spec}}, "disconnecting", true, false, false}};
  const Shared stored(shared_keys::vpnConnectionStatus());
  for (const auto& [status, name, hasSpec, hasActual, hasServer] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(status.caseName(), name);
    EXPECT_TRUE(status.spec() == (hasSpec ? std::optional(spec) : std::nullopt));
    EXPECT_TRUE(status.actual() == (hasActual ? std::optional(details) : std::nullopt));
    EXPECT_TRUE(status.server() == (hasServer ? std::optional(details.server) : std::nullopt));
    stored.set(status);
    EXPECT_TRUE(stored.value() == status);
    // The reload must come after the write; otherwise the last entry would still show the previous
    // case.
    EXPECT_THAT(reloads.back(), StartsWith("{\"" + name + "\":"));
  }
  EXPECT_EQ(reloads.at(0), R"({"resolving":{}})");
  // Index 3 is the connected row, and _1 is its second value, the details.
  const nlohmann::json written = nlohmann::json::parse(reloads.at(3))["connected"]["_1"];
  EXPECT_EQ(written["connectedDate"], 86400);
  EXPECT_EQ(written["natType"], 1);
  // The fixture leaves this unset, and an unset optional is left out, not written as null.
  EXPECT_FALSE(written.contains("safeMode"));
}

TEST_F(ConnectionStatus, AStatusNeedsOneCaseAndItsConnectionSpec) {
  EXPECT_EQ(
      test::decodingErrorOf<VPNConnectionStatus>(R"({"resolving":{},"disconnected":{}})").debugDescription,
      "Invalid number of keys found, expected one.");
  // The error names the missing _0, the spec, and not the null _1.
  EXPECT_EQ(test::decodingErrorOf<VPNConnectionStatus>(R"({"connected":{"_1":null}})").key, "_0");
}

TEST_F(AppStorage, RecentsAreKeptInOrderForEachUserAndEverySaveReloadsTheWidgets) {
  const RecentsStorage storage = RecentsStorage::builtInValue();
  const std::vector<domain::RecentConnection> samples = domain::RecentConnection::sampleData();
  // The two entries differ in underMaintenance alone. They share a connection, yet both must be
  // kept, since duplicates are judged by the whole value.
  domain::RecentConnection first = samples.at(1);
  first.connectionDate = platform::referenceDate;
  first.pinnedDate.reset();
  domain::RecentConnection second = first;
  second.underMaintenance = !first.underMaintenance;

  user->name = "a";
  // The repeated entry is dropped in favour of its first position, so second, first, second is
  // read back as second, first.
  storage.saveToStorage(RecentConnections({second, first, second}));
  user->name = "b";
  EXPECT_THAT(storage.readFromStorage().elements(), IsEmpty());
  user->name = "a";
  EXPECT_TRUE(storage.readFromStorage().elements() == (std::vector{second, first}));
  EXPECT_THAT(log.messages(), IsEmpty());

  // The key is the fixed prefix followed by the user ID "a". Duplicates already in the store are
  // not merged as above: decoding fails, is logged, and gives an empty list.
  platform::dependency<stores::StorageKey>()->set(std::vector{first, first}, "RecentConnectionsa");
  EXPECT_THAT(storage.readFromStorage().elements(), IsEmpty());
  user->name.reset();
  storage.saveToStorage({});
  EXPECT_EQ(log.count("Failed to decode recent connections with error: "), 1);
  EXPECT_EQ(log.count("Failed to save recent connections to storage with error: Couldn't retrieve UserID"),
            1);
  // One reload for each call of saveToStorage, including the one that failed for lack of a user.
  EXPECT_EQ(reloads.size(), 2);
}

TEST_F(AppStorage, SettingsKeepTheirStoredNamesAndStores) {
  EXPECT_FALSE(Shared(shared_keys::bastionToggle()).value());
  EXPECT_EQ(Shared(shared_keys::blockwellLevel()).value(), std::nullopt);
  // Both settings fall back without a user, but just one of the two reads logs it.
  EXPECT_THAT(log.messages(), ElementsAre(StartsWith("No username available.")));

  // Capitals and accents show how each key treats the name: the bastion key lowercases it, even Á,
  // while the Blockwell key keeps it as it is.
  user->name = "Ádá.1";
  Shared(shared_keys::bastionToggle()).set(true);
  Shared(shared_keys::blockwellLevel()).set(domain::BlockwellType::level2);
  Shared(shared_keys::killSwitch()).set(true);
  Shared(shared_keys::userCountry()).set("CH");
  Shared(shared_keys::userIP()).set("192.0.2.1");
  // Setting nullopt removes the entry, so userIP is absent from the dictionary below.
  Shared(shared_keys::userIP()).set(std::nullopt);
  Shared(shared_keys::userTier()).set(2);
  Shared(shared_keys::lastLocationRetrieval()).set(platform::referenceDate);

  EXPECT_EQ(domain::domainUserDefaults().dictionaryRepresentation(),
            R"({"BastionToggleádá.1": true, "BlockwellÁdá.1": 2})"_json);
  // Settings without a user name in their key go to the standard defaults. The kill switch is
  // stored as "Firewall", and the date as seconds from the reference date, here 0.
  EXPECT_EQ(platform::UserDefaults::standard().dictionaryRepresentation(),
            R"({"Firewall": true, "userCountry": "CH", "userTier": 2, "lastLocationRetrieval": 0})"_json);
  EXPECT_EQ(Shared(shared_keys::blockwellLevel()).value(), domain::BlockwellType::level2);
  EXPECT_EQ(Shared(shared_keys::lastLocationRetrieval()).value(), platform::referenceDate);
}

TEST_F(AppStorage, TheUnauthenticatedSessionIsInTheKeychainAndFailuresAreOnlyLogged) {
  test::SecretService service;
  const auto keychain = platform::dependency<UnauthKeychainHandleDependencyKey>();
  const transport::AuthCredential credential{.sessionID = "session", .accessToken = "secret-token"};
  keychain->store(credential);
  // A separately built object finds the credential, so it comes from the keychain and not from
  // memory.
  EXPECT_EQ(UnauthKeychain().fetch(), credential);
  keychain->clear();
  // Clearing what is already gone is no error; the log below has a single clear error, from after
  // the stop.
  keychain->clear();
  EXPECT_EQ(keychain->fetch(), std::nullopt);
  // Data that can't be unpacked reads as no session and leaves no log entry.
  stores::KeychainActor().set(platform::toData("no archive"), "unauthSessionCredentials");
  EXPECT_EQ(keychain->fetch(), std::nullopt);

  // From here each keychain call fails, and must log that instead of throwing.
  service.stop();
  keychain->store(credential);
  EXPECT_EQ(keychain->fetch(), std::nullopt);
  keychain->clear();
  EXPECT_THAT(log.messages(), ElementsAre("Keychain (unauth) session stored",
                                          StartsWith("Keychain (unauth) write error: The Secret Service"),
                                          StartsWith("Keychain (unauth) read error: "),
                                          StartsWith("Keychain (unauth) clear error: ")));
  EXPECT_EQ(log.count("secret-token"), 0);
}

}  // namespace
}  // namespace tavoro::app_core
