/*
 * Checks the typed readers over a JSON object, the tunnel settings kept in such an object, the
 * coding of records to JSON and to stored defaults, and the lookup of translations in a bundle.
 * Several cases write a value and read it back, so a failure there can come from either half. The
 * clock and the main bundle are replaced through overrideDependency, and the returned scope is
 * held in a local for as long as the replacement is needed. The standard defaults outlive a single
 * test, so the tests that write to them remove their keys before they end.
 */
#include "foundation/dictionary.h"

#include <gmock/gmock.h>

#include "foundation/coded_defaults.h"
#include "foundation/decapitalising_decoder.h"
#include "foundation/na_encodable.h"
#include "foundation/process_info.h"
#include "foundation/translations_exposing.h"
#include "foundation/tunnel_settings.h"
#include "platform/property_list/property_list.h"
#include "platform/runtime/clock.h"
#include "support/temporary_folder.h"

namespace tavoro::foundation {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::Date;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(Dictionary, AccessorsGiveOnlyTheirOwnType) {
  const json values =
      R"({"text": "a b", "link": "https://a/b", "whole": 3, "real": 1.5, "flag": true, "null": null,
      "huge": 18446744073709551615, "texts": ["a"], "wholes": [1], "mixed": [1, "a"], "rows": [{}], "row": {}})"_json;
  // Runs one accessor over every key and collects those for which it gives a value. The object
  // keeps its keys sorted, so the expected lists below are in alphabetical order, not in the order
  // of the literal.
  const auto readableBy = [&](auto read) {
    std::vector<std::string> keys;
    for (const auto& entry : values.items()) {
      if (read(values, entry.key())) keys.push_back(entry.key());
    }
    // An absent key and a container that is not an object must both give nothing instead of
    // throwing.
    EXPECT_FALSE(read(values, "missing"));
    EXPECT_FALSE(read(json::array(), "text"));
    return keys;
  };
  EXPECT_THAT(readableBy(valueIfPresent<std::string>), ElementsAre("link", "text"));
  EXPECT_THAT(readableBy(valueIfPresent<bool>), ElementsAre("flag"));
  EXPECT_THAT(readableBy(valueIfPresent<Dictionary>), ElementsAre("row"));
  EXPECT_THAT(readableBy(url), ElementsAre("link"));
  EXPECT_THAT(readableBy(int_), ElementsAre("whole"));
  // "huge" is 2^64 - 1, too large for a signed integer, so int_ passes it over while double_ takes
  // any number, whole or not.
  EXPECT_THAT(readableBy(double_), ElementsAre("huge", "real", "whole"));
  EXPECT_THAT(readableBy(stringArray), ElementsAre("texts"));
  EXPECT_THAT(readableBy(intArray), ElementsAre("wholes"));
  EXPECT_THAT(readableBy(jsonArray), ElementsAre("rows"));

  EXPECT_EQ(jsonArrayOrThrow(values, "rows"), std::vector<json>(1, json::object()));
  // The text goes through a double, so the whole number 3 comes out as "3.0".
  EXPECT_EQ(stringOrDoubleAsString(values, "whole"), "3.0");
  EXPECT_EQ(anyAsString(values, "text"), "a b");
  EXPECT_EQ(anyAsString(values, "flag"), "true");
  // "text" holds a string, which counts as no flag at all, so the default given as the last
  // argument is returned.
  EXPECT_TRUE(bool_(values, "text", true));
  // With the clock held at 100 s, the same stored 3 reads as second 3 when it is a timestamp and
  // as 100 + 3 = 103 when it is an offset from now.
  const auto scope = platform::overrideDependency<platform::DateKey>([] { return Date(100s); });
  EXPECT_EQ(unixTimestampOrThrow(values, "whole"), Date(3s));
  EXPECT_EQ(unixTimestampFromNow(values, "whole"), Date(103s));
}

TEST(Dictionary, AValueOfAnotherTypeIsAMissingKey) {
  // The digit is stored as text. It is not converted, and the reader that throws reports it just
  // as it would an absent key.
  const json values = {{"a", "1"}};
  EXPECT_THAT([&] { intOrThrow(values, "a"); },
              ThrowsMessage<Error>(StrEq("Dictionary doesn't contain key: \"a\" of type String")));
  // An error handed in by the caller takes the place of the standard message.
  EXPECT_THAT([&] { string(values, "b", Error("Own", 1, "own")); }, ThrowsMessage<Error>(StrEq("own")));
}

TEST(Dictionary, OnlyRealJSONGoesInAndOut) {
  EXPECT_EQ(jsonDictionary(platform::toData(R"({"a":1})")), std::optional<json>(R"({"a":1})"_json));
  for (const char* text : {"[]", "{", ""}) EXPECT_FALSE(jsonDictionary(platform::toData(text)));

  EXPECT_EQ(jsonText({{"a", 1}}), R"({"a":1})");
  EXPECT_THAT(jsonText({{"a", 1}}, true), testing::HasSubstr("\n"));
  // None of these has a faithful JSON form: bytes have no JSON type, NaN would be dumped by
  // nlohmann as null, and a lone 0xff is not UTF-8, on which its dump throws by default.
  for (const json& value : {json::binary({1}), json(NAN), json("\xff")})
    EXPECT_EQ(jsonText({{"a", value}}), "");
}

TEST(TunnelSettings, ReadTheFormerKeyButNeverWriteIt) {
  platform::NETunnelProviderProtocol tunnel;
  // The logical ID is a number and not a string, so the getter falls back to the former key and
  // gives "42". The UID is 2^32, one more than 32 unsigned bits can hold, and is read as absent
  // rather than cut to 0.
  tunnel.providerConfiguration =
      std::make_shared<json>(R"({"TVPNServerID": "42", "TVPNLogicalID": 1, "UID": 4294967296})"_json);
  TunnelSettings settings(tunnel);
  EXPECT_EQ(settings.connectedLogicalId(), "42");
  EXPECT_EQ(settings.appUid(), std::nullopt);
  settings.setConnectedLogicalId("7");
  EXPECT_EQ(settings.connectedLogicalId(), "7");
  // Setting an empty value removes the key, whereas false is stored as a value. The former key
  // stays as it was through all the setters.
  settings.setConnectedLogicalId(std::nullopt);
  settings.setAppUid(std::nullopt);
  settings.setFeatureFlagShouldForceConflictRefresh(false);
  EXPECT_EQ(*tunnel.providerConfiguration,
            R"({"TVPNServerID": "42", "ShouldForceConflictRefresh": false})"_json);
}

TEST(TunnelSettings, BackupAndRestoreCarryExactlyTheFiveKeys) {
  platform::NETunnelProviderProtocol tunnel;
  TunnelSettings settings(tunnel);
  // Reading a setting leaves a missing configuration missing, but taking a backup creates an empty
  // one.
  EXPECT_FALSE(settings.featureFlagShouldForceConflictRefresh());
  EXPECT_EQ(tunnel.providerConfiguration, nullptr);
  EXPECT_EQ(settings.backupCustomSettings(), json::object());
  EXPECT_NE(tunnel.providerConfiguration, nullptr);

  // The settings work on the tunnel itself, so a configuration exchanged behind their back is the
  // one that the next calls change.
  tunnel.providerConfiguration = std::make_shared<json>(R"({"TVPNServerID": "42"})"_json);
  settings.setConnectedServerIpId("ip");
  settings.setWgProtocol("tls");
  settings.setAppUid(1000);
  // Restoring merges: the three values set above are not in the argument and survive, and "other"
  // is ignored. The logical ID is carried over as the raw number 1, without the type check its
  // getter makes. The former key does not enter the backup.
  settings.restoreCustomSettings(
      R"({"TVPNLogicalID": 1, "ShouldForceConflictRefresh": true, "other": 1})"_json);
  EXPECT_EQ(settings.backupCustomSettings(), R"({"TVPNLogicalID": 1, "TVPNServerIpID": "ip", "UID": 1000,
      "wg-protocol": "tls", "ShouldForceConflictRefresh": true})"_json);
  EXPECT_FALSE(tunnel.providerConfiguration->contains("other"));
  EXPECT_EQ(std::tuple(settings.connectedServerIpId(), settings.wgProtocol(), settings.appUid()),
            std::tuple("ip", "tls", 1000U));
}

struct Record {
  std::string name;
  platform::Data key;
  std::vector<std::optional<double>> samples;

  // One list of fields serves both directions, since self is deduced as const or not. The names
  // given here are the keys in the encoded form, so changing one makes values stored earlier
  // unreadable.
  static void codingFields(auto& self, auto& field) {
    field("name", self.name);
    field("key", self.key);
    field("samples", self.samples);
  }
  bool operator==(const Record&) const = default;
};

TEST(Coding, OnlyASingleLeadingCapitalIsLowered) {
  // A capital followed by another capital is taken for an abbreviation and kept, as in "UID". The
  // last pair spells its first letter as E plus a combining accent, so the check has to look past
  // the accent to find the U. A leading digit gets an underscore in front.
  const std::pair<const char*, const char*> keys[] = {
      {"Code", "code"},  {"A", "a"}, {"code", "code"}, {"UID", "UID"},          {"URLs", "URLs"},
      {"1Key", "_1Key"}, {"", ""},   {"Élan", "élan"}, {"E\u0301U", "E\u0301U"}};
  for (const auto& [key, name] : keys) EXPECT_EQ(decapitaliseFirstLetter(key), name);
  EXPECT_EQ(decapitalisingFirstLetter().decode<Record>(R"({"Name": "a", "Key": [1, 255], "Samples": []})"),
            (Record{"a", {1, 255}}));
}

TEST(Coding, AnEmptyValueCanBeWrittenAsNotAvailable) {
  EXPECT_EQ(platform::JSONEncoder().encodeText(std::vector<NAEncodable<int>>{{}, {42}}), R"(["n/a",42])");
}

TEST(Coding, DefaultsKeepAValueUntilAnotherCanBeEncoded) {
  const auto defaults = platform::UserDefaults::standard();
  const Record record{"a", {0, 1}, {0.1, std::nullopt}};
  setEncodableValue(defaults, record, "record");
  // The name is not valid UTF-8 and cannot be encoded, so this call must leave the record stored
  // just before it in place.
  setEncodableValue(defaults, Record{"\xff"}, "record");
  EXPECT_THAT(platform::asText(defaults.data("record").value()), testing::StartsWith("bplist00"));
  EXPECT_EQ(decodableValue<Record>(defaults, "record"), record);
  EXPECT_EQ(decodableValue<int>(defaults, "record"), std::nullopt);

  // An empty optional removes the key. The comparison after it covers the whole of the defaults,
  // so a key left behind by another test would make it fail.
  setEncodableValue(defaults, std::optional<Record>(), "record");
  EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
}

TEST(Coding, DefaultsGiveBackTheTextThatStoodForNothingAndReadWhatWasStoredSo) {
  const auto defaults = platform::UserDefaults::standard();
  // "$null" is also how an absent value is stored, so a real text of that spelling must be told
  // apart from it on the way back. The sample holds both kinds at once.
  const Record record{"$null", {}, {std::nullopt, 0.5}};
  setEncodableValue(defaults, record, "record");
  EXPECT_EQ(decodableValue<Record>(defaults, "record"), record);
  using Texts = std::map<std::string, std::optional<std::string>>;
  const Texts texts{{"$null", "$null"}, {"none", std::nullopt}, {"other", "$null "}};
  setEncodableValue(defaults, texts, "texts");
  EXPECT_EQ(decodableValue<Texts>(defaults, "texts"), texts);

  // Data written with the plain marker must still be readable: here "$null" means an absent value,
  // not a text.
  const std::string storedBefore =
      platform::serializePropertyList({{"none", "$null"}, {"other", "a"}}).value();
  defaults.setData("texts", platform::toData(storedBefore));
  EXPECT_EQ(decodableValue<Texts>(defaults, "texts"), (Texts{{"none", std::nullopt}, {"other", "a"}}));
  defaults.removeObject("record");
  defaults.removeObject("texts");
}

TEST(MainBundle, GivesTranslationsWithAMarkedFallbackAndTheKindOfDistribution) {
  struct Texts : TranslationsExposing<Texts> {
    static platform::Bundle bundle() { return platform::Bundle::main(); }
  };
  const test::TemporaryFolder folder;
  folder.write("en.lproj/Localizable.strings", platform::serializePropertyList({{"known", "Known"}}).value());
  // Bundle::main() gives the temporary folder while this scope lives, and Texts looks its
  // translations up there.
  const auto scope =
      platform::overrideDependency<platform::MainBundleKey>(*platform::Bundle::open(folder.path()));
  Texts::setPrefixForMissingValue("#");
  EXPECT_EQ(Texts::localized("known", "value"), "Known");
  // Only a missing translation gets the prefix. It goes before the given value or, without one,
  // before the key itself.
  EXPECT_EQ(Texts::localized("unknown", "value"), "#value");
  EXPECT_EQ(Texts::localized("unknown"), "#unknown");

  EXPECT_FALSE(isTestflight());
  // The receipt is looked for at each call, so a file added after the bundle was opened changes
  // the answer.
  folder.write("sandboxReceipt", "");
  EXPECT_TRUE(isTestflight());
}

}  // namespace
}  // namespace tavoro::foundation
