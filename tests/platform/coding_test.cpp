/*
 * Drives the JSON encoder and decoder with small types declared here, which describe themselves
 * through static members that serve both directions. Valid values must survive the trip to text
 * and back, while bad text must end in an error that names its kind and the path to the failing
 * value. The last test covers the Base64 functions on their own.
 */
#include "platform/coding/coding.h"

#include <map>
#include <set>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "platform/coding/base64.h"
#include "support/decoding.h"

namespace tavoro::platform {
namespace {

using Kind = DecodingError::Kind;
using test::decodingErrorOf;
using test::expectJSONForm;

enum class Colour { red, green };
constexpr auto rawValues(Colour) {
  // The text need not match the identifier: red is stored as "RED", so the input "red" is refused
  // as corrupted data in the table of failures below.
  return rawTexts<Colour>({{Colour::red, "RED"}, {Colour::green, "green"}});
}

enum class Level { low = 1, high = 5 };
// Only the listed values decode. The number 2 lies between low and high and is still refused.
constexpr auto rawValues(Level) {
  return rawIntegers({Level::low, Level::high});
}

struct Blank {
  // The name becomes the single key of the object that wraps this alternative of the variant, so
  // Blank{} is written as {"blank":{}}.
  static constexpr std::string_view caseName = "blank";
  bool operator==(const Blank&) const = default;
};

struct Painted {
  static constexpr std::string_view caseName = "painted";
  Colour colour;
  static void codingFields(auto& self, auto& field) { field("_0", self.colour); }
  bool operator==(const Painted&) const = default;
};

using Finish = std::variant<Blank, Painted>;

struct Wall {
  std::uint16_t height = 0;
  std::optional<std::string> name;
  Level level = Level::low;
  std::vector<Finish> finishes;

  // One function serves writing and reading. A third argument is what decoding uses for an absent
  // or null key; here it is Level::high, unlike the member's initialiser, so a test can tell the
  // two apart. Without one, height is required, while the optional name may be missing.
  static void codingFields(auto& self, auto& field) {
    field("height", self.height);
    field("name", self.name);
    field("level", self.level, Level::high);
    field("finishes", self.finishes, {});
  }
  bool operator==(const Wall&) const = default;
};

TEST(Coding, WritesAndReadsEveryKindOfValue) {
  expectJSONForm(Wall{3, {}, Level::low, {Blank{}, Painted{Colour::red}}},
                 R"({"height":3,"level":1,"finishes":[{"blank":{}},{"painted":{"_0":"RED"}}]})");
  // An empty optional in a map is written as null so that its key survives, whereas the empty name
  // of the wall above leaves its key out.
  expectJSONForm(std::map<std::string, std::optional<bool>>{{"a", true}, {"b", {}}},
                 R"({"a":true,"b":null})");
  expectJSONForm(std::map<std::string, int>{}, "{}");
  // Dates are written as seconds counted from 978307200 on the scale of Date, so 978307201.5
  // becomes 1.5.
  expectJSONForm(Date(Date::duration(978307201.5)), "1.5");
  expectJSONForm(UUID{{0xAB}}, R"("AB000000-0000-0000-0000-000000000000")");
  expectJSONForm(toData("hi"), R"("aGk=")");
  // This value exceeds the signed 64-bit range and a double cannot hold it exactly, so it has to
  // pass through as an unsigned integer.
  expectJSONForm(UINT64_MAX, "18446744073709551615");
  expectJSONForm(nlohmann::json{{"any", {1, 2}}}, R"({"any":[1,2]})");
  EXPECT_EQ(JSONEncoder().encodeValue(std::vector{Colour::green}), nlohmann::json::array({"green"}));
  EXPECT_THROW(JSONEncoder().encode(std::numeric_limits<double>::infinity()), Error);
}

TEST(Coding, IgnoresWhatItDoesNotKnowAndFillsInDefaults) {
  // A number with a zero fraction is accepted for an integer, null counts as absent, and the
  // missing finishes become an empty list.
  EXPECT_EQ(JSONDecoder().decode<Wall>(R"({"height":2.0,"name":null,"level":null,"other":1})"),
            (Wall{2, {}, Level::high}));
  EXPECT_EQ(JSONDecoder().decode<Finish>(R"({"blank":{"x":1},"other":2})"), Finish(Blank{}));
  EXPECT_EQ(JSONDecoder().decode<std::set<int>>("[2,1,2]"), (std::set{1, 2}));
}

TEST(Coding, TellsTheKindAndThePlaceOfTheFirstFailure) {
  // The path leads from the root to the failing value, with array positions as text, such as
  // "finishes", "1". For a missing key it stops at the enclosing object, and the error's key field
  // holds the name.
  const struct {
    std::string_view text;
    Kind kind;
    std::vector<std::string> path;
  } cases[] = {
      {R"({"name":1})", Kind::keyNotFound, {}},
      {R"({"height":null})", Kind::valueNotFound, {"height"}},
      {R"({"height":"1"})", Kind::typeMismatch, {"height"}},
      {R"({"height":65536})", Kind::dataCorrupted, {"height"}},
      {R"({"height":-1})", Kind::dataCorrupted, {"height"}},
      {R"({"height":1.5})", Kind::dataCorrupted, {"height"}},
      {R"({"height":1,"name":1})", Kind::typeMismatch, {"name"}},
      {R"({"height":1,"level":2})", Kind::dataCorrupted, {"level"}},
      {R"({"height":1,"finishes":[{"blank":{}},{}]})", Kind::typeMismatch, {"finishes", "1"}},
      {R"({"height":1,"finishes":[{"blank":null}]})", Kind::typeMismatch, {"finishes", "0", "blank"}},
      {R"({"height":1,"finishes":[{"painted":{"_0":"red"}}]})",
       Kind::dataCorrupted,
       {"finishes", "0", "painted", "_0"}},
      {"[]", Kind::typeMismatch, {}},
  };
  for (const auto& [text, kind, path] : cases) {
    const DecodingError error = decodingErrorOf<Wall>(text);
    EXPECT_EQ(error.kind, kind) << text;
    EXPECT_EQ(error.codingPath, path) << text;
  }
  EXPECT_EQ(decodingErrorOf<Wall>("{}").key, "height");
  // Two known alternatives in one object are ambiguous and refused, although an unknown key beside
  // a known one is ignored in the test above.
  EXPECT_EQ(decodingErrorOf<Finish>(R"({"blank":{},"painted":{"_0":"RED"}})").debugDescription,
            "Invalid number of keys found, expected one.");
}

TEST(Coding, StrategiesRewriteRecordKeysButNotMapKeysAndChooseTheFormOfBytes) {
  // This strategy drops the first character, turning "_height" into "height". Applied to map keys
  // it would turn "north" into "orth", and the lookup with at() would throw.
  const JSONDecoder decoder{[](std::string_view key) { return std::string(key.substr(1)); },
                            DataCodingStrategy::byteArray};
  using Walls = std::map<std::string, Wall>;
  EXPECT_EQ(decoder.decode<Walls>(R"({"north":{"_height":4}})").at("north").height, 4);
  EXPECT_EQ(decoder.decode<Data>("[0,255]"), (Data{0, 255}));
  EXPECT_EQ(decodingErrorOf<Data>("[256]", decoder).kind, Kind::dataCorrupted);
  EXPECT_EQ(JSONEncoder{DataCodingStrategy::byteArray}.encodeText(Data{0, 255}), "[0,255]");
}

TEST(Coding, HostileTextIsAnErrorThatDoesNotQuoteIt) {
  // A million nested brackets must give an error instead of exhausting the stack. The two 19-digit
  // numbers lie one step outside the signed 64-bit range, one above it and one below.
  const std::string hostile[] = {"",
                                 std::string(1'000'000, '[') + std::string(1'000'000, ']'),
                                 "\"secret\xff\"",
                                 "\"secret",
                                 std::string("1\0secret", 8),
                                 "1e999",
                                 "9223372036854775808",
                                 "-9223372036854775809",
                                 "99999999999999999999999"};
  for (const std::string& text : hostile) {
    const DecodingError error = decodingErrorOf<std::int64_t>(text);
    EXPECT_EQ(error.kind, Kind::dataCorrupted) << text.substr(0, 30);
    EXPECT_THAT(Error(error).what(), testing::Not(testing::HasSubstr("secret")));
  }
  // The escaped quote does not end the string, so the thousand brackets after it are plain text
  // and must not count as nesting.
  EXPECT_TRUE(parseJSON("\"\\\"" + std::string(1000, '[') + "\"").is_string());
  // Writing replaces an invalid byte with U+FFFD, while reading such a byte is an error.
  EXPECT_EQ(dumpJSON("a\xff"), "\"a\uFFFD\"");
}

TEST(Base64, RoundTripsEveryPaddingAndRefusesAnythingElse) {
  // One, two and three bytes end in two, one and no padding characters.
  for (const std::string_view text : {"", "a", "ab", "abc"}) {
    EXPECT_EQ(decodeBase64(encodeBase64(toData(text))), toData(text));
  }
  for (const std::string_view text : {"aGk", "a=k=", " aGk", "====", "aG-_"}) {
    EXPECT_EQ(decodeBase64(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tavoro::platform
