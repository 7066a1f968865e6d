/*
 * Exercises the storage side of the platform layer: folder lookup, file writes, UTF-8 repair,
 * property lists, resource bundles, preferred languages and user defaults. Most tests work on real
 * files in a temporary folder of their own, while some set environment variables or override a
 * dependency for a scope. The bundle tests write their fixtures with the same serializer that the
 * property-list tests check, so a fault there shows in both. The last two tests fork processes
 * that write one defaults file together with the parent, so what they share goes through the file
 * and not through memory.
 */
#include <csignal>
#include <cstdlib>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/bundle/languages.h"
#include "platform/bundle/resource_bundle.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/property_list/property_list.h"
#include "platform/system/utf8.h"
#include "platform/user_defaults/user_defaults.h"
#include "support/captured_issues.h"
#include "support/temporary_folder.h"
#include "support/waiting.h"

namespace tavoro::platform {
namespace {

using namespace std::string_literals;
using nlohmann::json;
using std::filesystem::path;
using std::filesystem::perms;
using testing::ElementsAre;

std::string xml(const json& value) {
  return serializePropertyList(value, PropertyListFormat::xml).value();
}

TEST(Folders, FollowAbsoluteVariablesOnly) {
  const path home = std::getenv("HOME");
  ::setenv("XDG_STATE_HOME", "/var/lib", 1);
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(libraryFolder(), "/var/lib/tavorovpn");
  // A relative XDG_CONFIG_HOME is passed over for `.config` under the home folder, while the
  // absolute state folder above is taken as given.
  EXPECT_EQ(preferencesFolder(), home / ".config/tavorovpn");
  EXPECT_EQ(groupContainer("group.a"), home / ".local/share/tavorovpn/group.a");
  // A group's name has to become one folder below the container. An empty name or `..` would not,
  // and joining a path with the absolute `/a` would replace it altogether.
  for (const char* name : {"", "..", "../a", "/a"}) EXPECT_EQ(groupContainer(name), std::nullopt) << name;
  ::unsetenv("XDG_STATE_HOME");
}

TEST(Files, AreWrittenPrivatelyAndAFailureLeavesNothingBehind) {
  const test::TemporaryFolder folder;
  const std::string content(100'000, '\0');
  // Neither `a` nor `a/b` exists yet, so the write has to make both. The content is all zero
  // bytes, which would be lost wherever it passed as a C string.
  writeFileAtomically(folder / "a/b/file", content);
  appendToFile(folder / "a/b/file", "end");
  EXPECT_EQ(readFile(folder / "a/b/file"), content + "end");
  EXPECT_EQ(status(folder / "a/b/file").permissions(), perms::owner_read | perms::owner_write);
  EXPECT_EQ(status(folder / "a").permissions(), perms::owner_all);

  // A file cannot replace the folder `a/b`, so this must throw. Afterwards `a` holds `b` and
  // nothing else, which rules out a partly written file left beside it.
  EXPECT_THROW(writeFileAtomically(folder / "a/b", "over a folder"), Error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "a"), {}), 1);
  EXPECT_TRUE(readFile(folder / "missing").error().isPosix(ENOENT));
  EXPECT_TRUE(readFile(folder / "a").error().isPosix(EISDIR));
}

TEST(UTF8, InvalidBytesAreFoundAndReplaced) {
  // The `s` suffix keeps the zero byte in the string; a plain literal would end before it.
  EXPECT_TRUE(isValidUTF8("é😀\0"s));
  // In turn: a byte that UTF-8 never uses, an overlong form of zero, the surrogate U+D800, and a
  // three-byte sequence cut after its second byte.
  for (const char* text : {"\xff", "\xc0\x80", "\xed\xa0\x80", "a\xe2\x82"}) EXPECT_FALSE(isValidUTF8(text));
  EXPECT_EQ(replacingInvalidUTF8("é\xffz\xc3"), "é\uFFFDz\uFFFD");
}

TEST(PropertyList, EveryKindOfValueSurvivesBothFormats) {
  // `<` and `&` need escaping in XML, the emoji needs two units in UTF-16, 4294967296 is the first
  // integer past 32 bits, and the empty data, array and object must keep their kinds.
  const json value = {{"texts", {"", "a<&", "é😀"}},
                      {"numbers", {0, -1, 0.5, 4294967296, INT64_MIN, INT64_MAX}},
                      {"flags", {true, false}},
                      {"data", {json::binary({0, 255}), json::binary({})}},
                      {"empty", {json::array(), json::object()}}};
  // Comparing the dumps tells 1 from 1.0, which json's own equality takes for the same.
  for (const auto format : {PropertyListFormat::binary, PropertyListFormat::xml})
    EXPECT_EQ(parsePropertyList(serializePropertyList(value, format).value()).value().dump(), value.dump());
  EXPECT_EQ(parsePropertyList(serializePropertyList(1.0 / 3).value()).value(), 1.0 / 3);
  // Dates are read as seconds since 1970: 2001-01-01 begins at 978307200, and one second is added.
  EXPECT_EQ(parsePropertyList("<plist><date>2001-01-01T00:00:01Z</date></plist>").value(), 978307201);
}

TEST(PropertyList, RefusesWhatItWouldDamageAndWhatIsDamaged) {
  // A property list has no null, neither alone nor inside an array, and UINT64_MAX lies past the
  // signed 64-bit range. The two texts hold a zero byte and a byte that is not UTF-8.
  for (const json& value : {json(), json::array({nullptr}), json("a\0b"s), json("\xff"), json(UINT64_MAX)})
    EXPECT_TRUE(serializePropertyList(value).error().is(PropertyListError::invalidValue));

  const std::string whole = serializePropertyList({{"key", "value"}}).value();
  // Tries each proper prefix, from no bytes to all but the last; none may pass for a shorter list.
  for (std::size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(parsePropertyList(whole.substr(0, length)).has_value()) << length;
  EXPECT_TRUE(parsePropertyList("<plist><dict><key>").error().is(PropertyListError::corrupt));
}

// Otherwise one bad byte in a file of settings would refuse every later change to it.
TEST(PropertyList, WhateverIsReadFromDamagedBytesCanBeWrittenAgain) {
  const json value = {{"key", {"a", "\u00e9\u0100", -1, 0.5, true, json::binary({1})}},
                      {"\u00e9", {{"a", 1}}}};
  for (const auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
    const std::string whole = serializePropertyList(value, format).value();
    for (std::size_t at = 0; at < whole.size(); ++at) {
      // In a text these are a zero, a control character, a continuation byte and a byte that UTF-8
      // never uses. In the binary format they also land on markers, lengths and offsets.
      for (const char byte : {'\0', '\1', '\x80', '\xff'}) {
        const Result<json> read = parsePropertyList(std::string(whole).replace(at, 1, 1, byte));
        // Refusing the bytes passes as well; what fails is a value that can be read but not
        // written.
        EXPECT_TRUE(!read || serializePropertyList(*read)) << at << " " << int{byte};
      }
    }
  }
}

TEST(Bundle, AProgramsResourcesLieBesideItOrUnderItsPrefix) {
  const test::TemporaryFolder prefix;
  EXPECT_EQ(Bundle::ofProgram(prefix / "bin/app").infoDictionary(), json::object());

  prefix.write("share/tavorovpn/app.bundle/Info.plist",
               xml({{"CFBundleIdentifier", "shared"}, {"count", 1}}));
  EXPECT_EQ(Bundle::ofProgram(prefix / "bin/app").bundleIdentifier(), "shared");
  EXPECT_EQ(Bundle::ofProgram(prefix / "bin/app").infoString("count"), std::nullopt);

  // Both places have a bundle from here on, and the one beside the program wins.
  prefix.write("bin/app.bundle/Info.plist", xml({{"CFBundleIdentifier", "beside"}}));
  EXPECT_EQ(Bundle::ofProgram(prefix / "bin/app").bundleIdentifier(), "beside");
}

TEST(Bundle, AModulesBundleComesFromTheFirstPlaceThatHasIt) {
  const test::TemporaryFolder folder;
  const auto scope =
      overrideDependency<MainBundleKey>({folder / "own", folder / "resources", json::object()});
  folder.write("own/A_A.bundle/file", "");
  // At first `own` alone has the bundle. Once `resources` has it too, that place wins, so the
  // first answer is not kept.
  EXPECT_EQ(findResourceBundle("A_A").bundleURL(), folder / "own/A_A.bundle");
  folder.write("resources/A_A.bundle/file", "");
  EXPECT_EQ(findResourceBundle("A_A").bundleURL(), folder / "resources/A_A.bundle");

  folder.write("own/Test_Test.bundle/file", "");
  // The folder just written holds nothing but `file`, so finding CMakeLists.txt shows that the
  // bundle came from another place, ahead of `own`.
  EXPECT_TRUE(findResourceBundle("Test_Test").pathForResource("CMakeLists", "txt"));
  // EXPECT_DEATH makes the call in a child process, as a missing bundle ends the program.
  EXPECT_DEATH(findResourceBundle("B_B"), "unable to find bundle named B_B");
}

TEST(Bundle, TextsComeFromTheBestLanguage) {
  const test::TemporaryFolder folder;
  folder.write("en.lproj/Localizable.strings", xml({{"yes", "Yes"}, {"no", "No"}}));
  folder.write("de.lproj/Localizable.strings", xml({{"yes", "Ja"}}));
  const Bundle bundle = Bundle::open(folder.path()).value();
  {
    const auto scope = overrideDependency<PreferredLanguagesKey>({"fr", "de-CH", "en"});
    EXPECT_EQ(bundle.localizedString("yes"), "Ja");
    // French has no folder and de-CH is served by `de`, which is then used alone: a key that it
    // lacks comes back as itself, not as the English `No`.
    EXPECT_EQ(bundle.localizedString("no"), "no");
    EXPECT_EQ(bundle.localizedString("no", "fallback"), "fallback");
    EXPECT_EQ(Bundle::open(folder / "en.lproj")->localizedString("no"), "No");
  }
  const auto scope = overrideDependency<PreferredLanguagesKey>({});
  EXPECT_EQ(bundle.localizedString("yes"), "Yes");
}

TEST(Languages, ComeFromTheEnvironment) {
  ::setenv("LANGUAGE", "pt_BR::de_CH", 1);
  ::setenv("LC_ALL", "de_CH.UTF-8@euro", 1);
  // The empty entry between the colons is dropped, and de-CH is listed once though both variables
  // name it.
  EXPECT_THAT(PreferredLanguagesKey::liveValue(), ElementsAre("pt-BR", "de-CH"));
  ::unsetenv("LANGUAGE");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_THAT(PreferredLanguagesKey::liveValue(), ElementsAre());
}

TEST(UserDefaults, ObserversHearEachRealChangeThroughAnyHandle) {
  const UserDefaults defaults = UserDefaults::suite("group.test").value();
  std::vector<std::string> heard;
  const auto token = defaults.observe("key", [&](const json& value) { heard.push_back(value.dump()); });
  // Each turn writes through a new handle. The second 1 equals what is stored, so it is no change
  // and is not heard.
  for (const json& value : {json(1), json(1), json("a")})
    UserDefaults::suite("group.test")->set("key", value);
  defaults.set("other", true);
  UserDefaults::standard().set("key", 2);
  EXPECT_EQ(defaults.string("key"), "a");
  EXPECT_EQ(defaults.integer("key"), std::nullopt);
  EXPECT_EQ(defaults.bool_("other"), true);
  defaults.removeObject("key");
  // A removal is heard as null, but this second one finds nothing to remove. `heard` is read
  // without waiting, so changes made in this process must have been told when the call returns.
  defaults.removeObject("key");
  EXPECT_THAT(heard, ElementsAre("1", "\"a\"", "null"));
  EXPECT_EQ(UserDefaults::suite("../outside"), std::nullopt);
}

TEST(UserDefaults, ADamagedFileIsNeverDestroyedAndAFailureIsReported) {
  const test::TemporaryFolder folder;
  const UserDefaults defaults(folder.write("a.plist", "damaged"));
  EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
  EXPECT_EQ(test::contentOf(folder / "a.plist"), "damaged");
  // The first write sets the unreadable file aside under a new name before a good one takes its
  // place.
  EXPECT_TRUE(defaults.setData("key", {1}));
  EXPECT_EQ(test::contentOf(folder / "a.plist.damaged"), "damaged");

  const test::CapturedIssues issues;
  EXPECT_FALSE(defaults.set("key", "\xff"));
  // `a.plist` is a file, so nothing can be created below it.
  EXPECT_FALSE(UserDefaults(folder / "a.plist/b.plist").set("key", 1));
  EXPECT_EQ(issues.values().size(), 2);
  EXPECT_EQ(defaults.data("key"), Data{1});
}

// Returns in the parent at once, while the child runs `work` and leaves through _exit, which skips
// exit handlers and static destructors and so keeps the child from going on with the tests.
pid_t inChildProcess(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  work();
  ::_exit(0);
}

TEST(UserDefaults, ObserversHearOnceOfEachChangeThatAnotherProcessMakes) {
  const test::TemporaryFolder folder;
  const UserDefaults defaults(folder / "shared.plist");
  defaults.set("count", 0);
  const test::Recorder<json> heard;
  const auto token = defaults.observe("count", heard);
  int goOn[2];
  ASSERT_EQ(::pipe(goOn), 0);
  const pid_t other = inChildProcess([&] {
    ::close(goOn[1]);
    defaults.set("count", 1);
    // This changes the file but not the observed key, so it must not cause 1 to be told again.
    defaults.set("unobserved", true);
    char byte = 0;
    // Blocks until the parent sends its byte. If the parent closes the pipe instead, read gives 0
    // and the removal is left out.
    if (::read(goOn[0], &byte, 1) == 1) defaults.removeObject("count");
  });
  // Should this fail, the other process ends with this one, which holds the pipe's other end.
  ::close(goOn[0]);
  EXPECT_EQ(heard.waitForFirst(), 1);
  // Written only once the child's 1 has been heard, and before the byte that lets the child remove
  // the entry, which fixes the order 1, 2, null.
  defaults.set("count", 2);
  EXPECT_EQ(::write(goOn[1], "", 1), 1);
  // Told in order, and the last of them is the other process's: nothing is told twice before it.
  EXPECT_THAT(heard.waitFor(3), ElementsAre(1, 2, nullptr));
  ::close(goOn[1]);
  ::waitpid(other, nullptr, 0);
}

TEST(UserDefaults, ProcessesLoseNoEntryAlsoWhenOneIsKilledAmidItsWrites) {
  const test::TemporaryFolder folder;
  const UserDefaults defaults(folder / "shared.plist");
  const auto addEntries = [&](const std::string& prefix) {
    for (int i = 0; i < 20; ++i) defaults.set(prefix + std::to_string(i), i);
  };
  // Makes the entry exist even if the victim is killed before its first write, so that the count
  // at the end is fixed.
  defaults.set("busy", "");
  const pid_t victim = inChildProcess([&] {
    // The long value stretches each write, and the number at its end makes each one a real change,
    // so the kill is likely to land amid one.
    for (int i = 0; i < 10'000; ++i) defaults.set("busy", std::string(10'000, 'a') + std::to_string(i));
  });
  const pid_t other = inChildProcess([&] { addEntries("other"); });
  addEntries("before");
  ::kill(victim, SIGKILL);
  // These writes must get through whatever the victim held when it died.
  addEntries("after");
  for (const pid_t child : {victim, other}) ::waitpid(child, nullptr, 0);
  // 20 entries each from `other`, `before` and `after`, and the one `busy`.
  EXPECT_EQ(defaults.dictionaryRepresentation().size(), 61);
}

}  // namespace
}  // namespace tavoro::platform
