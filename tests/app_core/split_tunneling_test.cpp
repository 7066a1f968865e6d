/*
 * Tests split tunneling from finding installed applications to the dictionary handed to the VPN
 * provider. Selections and toggles live in shared JSON files. A scanner observes the selections,
 * waits for edits to settle, looks up child applications and stores them with the time of the
 * check. The dictionary combines the selection of one mode with those children. Discovery runs
 * against a made-up set of desktop entries, while the scanner tests replace the clock, the date
 * and the application lookup. They wait for alarms or walks before each step, so the order of
 * events does not depend on timing.
 */
#include <latch>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app_core/split_tunneling/apps_provider.h"
#include "app_core/split_tunneling/ferrolite_scanner.h"
#include "app_core/split_tunneling/ferrolite_state.h"
#include "app_core/split_tunneling/provider_configuration_writer.h"
#include "ferrolite/provider_configuration.h"
#include "platform/coding/coding.h"
#include "support/captured_log.h"
#include "support/installed_applications.h"
#include "support/run_task.h"
#include "support/test_clock.h"

namespace tavoro::app_core {
namespace {

using namespace std::chrono_literals;
using ferrolite::FerroliteFeatureToggle;
using platform::Shared;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Key;
using testing::UnorderedElementsAre;
using Mode = FerroliteFeatureToggle::Mode;

auto titled(const std::string& title) {
  return Field(&FerroliteApp::title, title);
}

TEST(Discovery, ListsEachApplicationOnceByTitleAndNeverTheClient) {
  const test::InstalledApplications machine;
  const auto install = [&](const std::string& name, const std::string& title) {
    machine.addEntry(name, "Exec=" + machine.addProgram("usr/bin/" + name) + "\nName=" + title);
  };
  install("a", "Zebra");
  install("b", "éclair");
  install("c", "Eclair");
  install("d", "System copy");
  install("e", "Removed by the user");
  install("tavorovpn.mac", "The client");
  // This entry resolves to the running process, which must not be listed, just like the client
  // installed above.
  machine.addEntry("self", "Exec=/proc/self/exe");
  // The user's entry names the program "d" without a path. It is the same program as the system
  // entry "d", so one item remains, under the user's title "apple".
  machine.addEntry("mine", "Exec=d\nName=apple", machine.userDataFolder);
  // A hidden entry in the user's folder cancels the system entry of the same name, so "e"
  // disappears.
  machine.addEntry("e", "Hidden=true", machine.userDataFolder);

  // The order ignores case and handles accents. Plain byte order would put "Zebra" before "apple"
  // and "éclair" last.
  EXPECT_THAT(enumerateAppsFolder(),
              ElementsAre(titled("apple"), titled("éclair"), titled("Eclair"), titled("Zebra")));
}

TEST(Discovery, FindsTheChildrenAndIconOfAnInstalledApplicationPastAFolderThatFails) {
  const test::InstalledApplications machine;
  const test::CapturedLog log;
  const FerroliteApp chat{machine.addProgram("opt/chat/chat")};
  const FerroliteApp helper{machine.addProgram("opt/chat/plugins/video/helper")};
  machine.addEntry("chat", "Icon=bubble\nExec=" + chat.id());
  // A second entry starts the same program with an argument and has no icon. It must neither add a
  // child nor hide the icon of the first.
  machine.addEntry("chat-private", "Exec=" + chat.id() + " --private");

  EXPECT_THAT(enumerateChildApplications(chat), ElementsAre(helper));
  // No entry was added to the user's folder here. The failure to list it is logged once, and the
  // search goes on to the application's own folder.
  EXPECT_EQ(log.count("Couldn't enumerate apps folder: " + machine.path(machine.userDataFolder)), 1);
  EXPECT_THAT(enumerateChildApplications(helper), IsEmpty());
  EXPECT_EQ(chat.icon(), "bubble");
  EXPECT_EQ(helper.icon(), "application-x-executable");
}

// Gives a test an empty state folder, a clock moved by hand and a lookup that records each walk.
// The scope follows the clock, the recorder and the latch because its overrides use them, and it
// precedes the scanner. Destruction runs in reverse, so this scanner handle is released before the
// overrides and what they refer to.
class SplitTunneling : public testing::Test {
 protected:
  SplitTunneling() { std::filesystem::remove_all(url(FerroliteStateFile::feature).parent_path()); }

  static void select(const platform::SharedKey<FerroliteActivated>& key,
                     const std::vector<std::string>& identifiers) {
    FerroliteActivated selection;
    for (const std::string& identifier : identifiers) selection.apps.push_back({identifier, "Title"});
    Shared(key).set(selection);
  }

  static ChildBundles childBundles() { return Shared(shared_keys::childBundles()).value(); }

  /// Lets the debounce run out once it has seen that many starts and changes.
  void settle(std::size_t changes) const {
    // Waiting first ensures that the debounce has set its alarm. If the clock moved earlier, that
    // second would be lost and the scan would not start.
    clock->waitForAlarms(changes);
    clock->advance(1s);
  }

  // The offset from the reference date is what the file form stores, hence the lastTimeChecked of
  // 100000 expected below.
  const platform::Date now = platform::referenceDate + 100'000s;
  const std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
  const test::Recorder<std::string> walked;
  /// Holds up the first walk of the application "slow".
  std::latch slowWalk{1};
  const platform::DependencyScope scope{
      platform::DependencyValues()
          .with<platform::ContinuousClockKey>(clock)
          .with<platform::DateKey>([this] { return now; })
          .with<AppsProvider>({.enumerateChildApplications = [this](const FerroliteApp& app) {
            walked(app.id());
            // A latch stays open once it is counted down, so later walks of "slow" pass straight
            // through.
            if (app.id() == "slow") slowWalk.wait();
            return std::vector<FerroliteApp>{{app.id() + "/helper"}};
          }})};
  const std::shared_ptr<FerroliteScanner> scanner = std::make_shared<FerroliteScanner>(1s);
};

TEST_F(SplitTunneling, EachKeyHasItsOwnFileFormAndDefault) {
  // Nothing has been stored yet, so this is the default: disabled, with exclusion as the mode.
  EXPECT_EQ(Shared(shared_keys::ferroliteFeatureApplied()).value(),
            FerroliteFeatureToggle::disabled(Mode::exclusion));
  // Each key gets a different value, so two keys sharing a file would show up as wrong content.
  Shared(shared_keys::exclusionActivated()).set({.apps = {{"/a", "A"}}, .ips = {"1"}});
  Shared(shared_keys::inclusionActivated()).set({.ips = {"2"}});
  Shared(shared_keys::exclusionActivatedApplied()).set({.ips = {"3"}});
  Shared(shared_keys::inclusionActivatedApplied()).set({.ips = {"4"}});
  Shared(shared_keys::ferroliteFeature()).set(FerroliteFeatureToggle::enabled(Mode::inclusion));
  Shared(shared_keys::ferroliteFeatureApplied()).set(FerroliteFeatureToggle::disabled(Mode::inclusion));
  Shared(shared_keys::childBundles()).set({{"/a", {{"/b"}, now}}});

  const auto folder =
      std::filesystem::path(std::getenv("HOME")) / ".local/share/tavorovpn/group.tavorovpn.mac/ferrolite";
  const std::pair<const char*, const char*> files[] = {
      {"ferroliteExcludeMode.json", R"({"apps":[{"bundleIdentifier":"/a","title":"A"}],"ips":["1"]})"},
      {"ferroliteIncludeMode.json", R"({"apps":[],"ips":["2"]})"},
      {"ferroliteExcludeModeApplied.json", R"({"apps":[],"ips":["3"]})"},
      {"ferroliteIncludeModeApplied.json", R"({"apps":[],"ips":["4"]})"},
      {"ferroliteFeature.json", R"({"enabled":{"_0":"inclusion"}})"},
      {"ferroliteFeatureApplied.json", R"({"disabled":{"_0":"inclusion"}})"},
      {"ferroliteChildBundles.json", R"({"/a":{"bundleIdentifiers":["/b"],"lastTimeChecked":100000}})"}};
  // Both sides are parsed, so spacing and the order of keys do not matter, but the names and the
  // nesting do.
  for (const auto& [name, content] : files)
    EXPECT_EQ(nlohmann::json::parse(test::contentOf(folder / name)), nlohmann::json::parse(content)) << name;
}

TEST_F(SplitTunneling, SelectionsAreEqualWhateverTheirOrderRepetitionsAndTitles) {
  // Applications count by identifier and addresses by text, both as sets. {a, b} equals {b, a, a}
  // even where "a" has another title.
  const FerroliteActivated selection{{{"a", "A"}, {"b", "B"}}, {"1", "1"}};
  EXPECT_EQ(selection, (FerroliteActivated{{{"b", "B"}, {"a", "Other"}, {"a", "A"}}, {"1"}}));
  EXPECT_NE(selection, (FerroliteActivated{{{"a", "A"}}, {"1"}}));
  EXPECT_NE(selection, (FerroliteActivated{selection.apps, {"2"}}));
}

TEST_F(SplitTunneling, BothSelectionsAreScannedAtTheStartWhereTheirEntriesAreOverADayOld) {
  // An entry is due when it is more than 86400 seconds old: exactly one day is still fresh, and
  // one second more is stale. An entry dated in the future is left alone, and "unselected" is not
  // scanned because neither selection names it.
  Shared(shared_keys::childBundles())
      .set({{"day-old", {{}, now - 86400s}},
            {"stale", {{}, now - 86401s}},
            {"future", {{}, now + 90000s}},
            {"unselected", {}}});
  select(shared_keys::exclusionActivated(), {"excluded", "both", "day-old", "future"});
  select(shared_keys::inclusionActivated(), {"both", "stale"});
  scanner->startObservation();
  settle(1);
  test::run(scanner->waitForScanToComplete());

  // "both" is in the two selections but is walked once. The scan adds "excluded" and "both" to the
  // four stored entries, which makes six, so unselected entries are kept.
  EXPECT_THAT(walked.values(), UnorderedElementsAre("excluded", "both", "stale"));
  const ChildBundles found = childBundles();
  EXPECT_EQ(found.size(), 6);
  EXPECT_THAT(found.at("stale").bundleIdentifiers, ElementsAre("stale/helper"));
  EXPECT_EQ(found.at("stale").lastTimeChecked, now);
}

TEST_F(SplitTunneling, ABurstOfEditsIsScannedOnceItHasSettled) {
  scanner->startObservation();
  scanner->startObservation();
  // Both starts set an alarm, and the debounce has to run out before the edits below so that they
  // are measured on their own.
  settle(2);
  // Or the scanner could come to this debounce only after the next edit, and scan that.
  test::run(scanner->waitForScanToComplete());
  select(shared_keys::exclusionActivated(), {"passing"});
  clock->waitForAlarms(1);
  clock->advance(500ms);
  select(shared_keys::exclusionActivated(), {"excluded"});
  select(shared_keys::inclusionActivated(), {"included"});
  // The alarm of the first edit is still counted, although the later edits have replaced it, so
  // there are three.
  clock->waitForAlarms(3);
  // The clock is now 1499 ms past the first edit but 999 ms past the last ones. That nothing was
  // walked shows that each edit restarts the wait, and the next millisecond completes it.
  clock->advance(999ms);
  test::run(scanner->waitForScanToComplete());
  EXPECT_THAT(walked.values(), IsEmpty());

  clock->advance(1ms);
  test::run(scanner->waitForScanToComplete());
  EXPECT_THAT(walked.values(), UnorderedElementsAre("excluded", "included"));
}

TEST_F(SplitTunneling, AnEditCancelsTheScanInProgressWhichWritesNothing) {
  select(shared_keys::exclusionActivated(), {"quick", "slow"});
  scanner->startObservation();
  settle(1);
  // Both walks have begun, and "slow" is held at the latch, so the edit below is sure to meet a
  // scan in progress.
  walked.waitFor(2);
  select(shared_keys::exclusionActivated(), {"next"});
  settle(1);
  // The alarm for this shows that the scanner has dealt with the edit.
  scanner->startObservation();
  clock->waitForAlarms(1);
  // The held walk ends only after its scan has been replaced. Neither its result nor that of
  // "quick" may be written, which leaves "next" as the sole entry.
  slowWalk.count_down();
  test::run(scanner->waitForScanToComplete());
  EXPECT_THAT(childBundles(), ElementsAre(Key("next")));
  // The last start left a debounce pending, and the clock is not moved again, so its alarm is
  // dropped here.
  clock->dropAlarms();
}

TEST_F(SplitTunneling, TheDictionaryHoldsTheModesSelectionAndWhatTheRunningScanFinds) {
  Shared(shared_keys::childBundles()).set({{"known", {{"known", "known/agent"}, now}}});
  Shared(shared_keys::inclusionActivated())
      .set({{{"slow"}, {"known"}, {"known"}}, {"10.0.0.2", "10.0.0.1", "10.0.0.2"}});
  select(shared_keys::exclusionActivated(), {"excluded"});
  // The shared scanner is used instead of the fixture's because the dictionary function below is
  // given no scanner to wait for.
  FerroliteScanner::shared().startObservation();
  settle(1);
  // The two walks are "excluded" and "slow". "known" was checked at the current time and is not
  // due, so its stored children are used.
  walked.waitFor(2);

  const test::Recorder<nlohmann::json> written;
  // The writer runs as its own task because it has to wait for the scan, which cannot finish until
  // the latch is opened further down.
  platform::spawn([written]() -> Task<void> {
    const auto toggle = FerroliteFeatureToggle::disabled(Mode::inclusion);
    const std::vector<std::string> dnsServers{"10.2.0.1"};
    written(co_await toProviderConfigurationDictionary(toggle, dnsServers));
  });
  // The same trip between queues, by which time a writer that did not wait would have read the child bundles.
  test::run(scanner->waitForScanToComplete());
  slowWalk.count_down();

  const nlohmann::json dictionary = written.waitForFirst();
  // Identifiers are merged with their children, freed of repetitions and sorted, while addresses
  // keep their order and repetitions. "excluded" is absent because it belongs to the other mode.
  // The toggle is disabled, yet its mode still chooses the selection.
  EXPECT_EQ(dictionary,
            R"({"ferroliteMode": "inclusion", "appIDs": ["known", "known/agent", "slow", "slow/helper"],
                            "ips": ["10.0.0.2", "10.0.0.1", "10.0.0.2"], "dnsServers": ["10.2.0.1"]})"_json);
  EXPECT_EQ(ferrolite::FerroliteProviderConfiguration::from(dictionary).appIDs.size(), 4);
}

TEST_F(SplitTunneling, WithoutAnyStateTheDictionaryHasEmptyLists) {
  // The lists are present but empty rather than left out, and the mode comes from the toggle
  // passed in.
  EXPECT_EQ(
      test::run(toProviderConfigurationDictionary(FerroliteFeatureToggle::enabled(Mode::exclusion), {})),
      R"({"ferroliteMode": "exclusion", "appIDs": [], "ips": [], "dnsServers": []})"_json);
}

}  // namespace
}  // namespace tavoro::app_core
