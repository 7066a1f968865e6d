/*
 * Covers the small value helpers: collections, Either, option sets, durations, dates, versions,
 * text, addresses, URLs and passwords. The tests do not depend on each other, and many run a table
 * of inputs and expected results through a single function. The inputs are chosen at the edges,
 * such as one past the end, a number too large, or a character made of several code points. Where
 * a loop is used, the input is often streamed into the message so that a failure names its row.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "foundation/collections.h"
#include "foundation/dates.h"
#include "foundation/description.h"
#include "foundation/either.h"
#include "foundation/generic_error.h"
#include "foundation/ip_address.h"
#include "foundation/os_version.h"
#include "foundation/password.h"
#include "foundation/process_info.h"
#include "foundation/text.h"
#include "foundation/time_interval.h"
#include "foundation/with.h"
#include "platform/dependencies/dependencies.h"
#include "platform/host/process_info.h"
#include "platform/url/url.h"

namespace tavoro::foundation {
namespace {

using namespace std::literals;
using platform::Date;
using platform::URL;
using testing::ElementsAre;
using testing::IsEmpty;
using Numbers = std::vector<int>;
using TextPairs = std::vector<std::pair<std::string, std::string>>;

TEST(Collections, KeepTheirOrderWhenElementsComeAndGo) {
  const Numbers numbers = {3, 1, 3, 2, 1};
  EXPECT_THAT(uniqued(numbers), ElementsAre(3, 1, 2));
  // Elements are compared by the key the function gives: 3 and 1 share the remainder 1, so only
  // the first of them stays, followed by 2.
  EXPECT_THAT(uniques(numbers, [](int number) { return number % 2; }), ElementsAre(3, 2));
  EXPECT_THAT(filter(numbers, [](int number) { return number < 3; }), ElementsAre(1, 2, 1));
  // A null predicate means no filtering, and the false passed to removing below likewise leaves
  // the collection as it was.
  EXPECT_EQ(filter(numbers, nullptr), numbers);
  EXPECT_THAT(removing(numbers, Numbers{1, 3}), ElementsAre(2));
  EXPECT_EQ(removing(numbers, 3, false), numbers);
  EXPECT_THAT(removing(std::vector{"ab"s, "a"s}, "ab"), ElementsAre("a"));
  // What is appended may be an element, a collection or a function giving either, with a condition
  // as the last argument.
  EXPECT_THAT(appending(
                  appending(Numbers{1}, 2),
                  [] {
                    return Numbers{3, 4};
                  },
                  true),
              ElementsAre(1, 2, 3, 4));
  // The function throws, which proves that it is not called when the condition is false.
  EXPECT_EQ(appending(
                numbers, []() -> int { throw Error(GenericError{"not needed"}); }, false),
            numbers);
}

TEST(Collections, GiveNothingForWhatTheyLack) {
  EXPECT_EQ(safe(Numbers{5, 6}, 1), 6);
  // The valid indices are 0 and 1, so these are the nearest ones outside on either side.
  for (const int index : {-1, 2}) EXPECT_EQ(safe(Numbers{5, 6}, index), std::nullopt);

  struct Row : With<Row> {
    int id = 1;
    int value = 0;
  };
  // Both rows keep the default id 1, and the lookup must return the first of them, the one whose
  // value is 5.
  const std::vector rows = {Row().with([](Row& row) { row.value = 5; }), Row()};
  EXPECT_EQ(elementWithID(rows, 1)->value, 5);
  EXPECT_FALSE(elementWithID(rows, 2));
  EXPECT_EQ(unwrappedOr(std::optional(""s), [] { return "default"; }), "default");
  EXPECT_EQ(unwrappedOr(std::optional("a"s), [] { return "default"; }), "a");
}

TEST(Collections, MapsMergeTheirValuesUniquely) {
  using Lists = std::map<char, Numbers>;
  const Lists lists = {{'x', {1, 2}}, {'y', {2, 3}}};
  // For a key on both sides, only new values are added: {1, 2} and {2, 4} give {1, 2, 4}. A list
  // whose key is new is taken as it stands, so {5, 5} keeps its repeat.
  EXPECT_EQ(appending(lists, Lists{{'x', {2, 4}}, {'z', {5, 5}}}),
            (Lists{{'x', {1, 2, 4}}, {'y', {2, 3}}, {'z', {5, 5}}}));
  // The list under the given key is merged into the others and the key disappears: {1, 2} with {2,
  // 3} gives {1, 2, 3}. An absent key changes nothing.
  EXPECT_EQ(flattened(lists, 'y'), (Lists{{'x', {1, 2, 3}}}));
  EXPECT_EQ(flattened(lists, 'z'), lists);

  using Nested = std::map<int, Lists>;
  EXPECT_THAT(uniquelyMerging(Nested{{0, lists}}, Nested{{0, {{'y', {1, 3}}}}})[0]['y'],
              ElementsAre(2, 3, 1));
}

TEST(Either, KeepsItsSideThroughMappingAndSequencing) {
  using Same = Either<int, int>;
  // With the same type on both sides the value cannot tell them apart, so the side has to be kept
  // separately. Only the mapping for that side is applied, hence -1 and not 1.
  EXPECT_EQ(Same::left(1).mapLeft(std::negate()).mapRight(std::negate()), Same::left(-1));
  EXPECT_EQ(Same::right(1).mapLeft(std::negate()).value(), 1);
  EXPECT_NE(Same::left(1), Same::right(1));

  using Results = Either<Result<int>, Result<int>>;
  // Sequencing turns an Either of results into a result of an Either, and a failure inside becomes
  // the failure of the whole.
  EXPECT_EQ(Results::right(5).sequence().value(), Same::right(5));
  EXPECT_EQ(Results::left(failure(GenericError{"no"})).sequence().error().localizedDescription(), "no");
}

TEST(OptionSet, HasSixtyFourPositions) {
  struct Bits : OptionSet<Bits> {};
  // Valid positions run from 0 to 63. Others give an empty set rather than a shift out of range,
  // which C++ leaves undefined.
  for (const int position : {-1, 64}) EXPECT_TRUE(Bits::fromBitPosition(position).isEmpty());
  const Bits ends = Bits::fromBitPosition(63) + Bits::fromBitPosition(1);
  // Elements come in order of bit position. Bit 63 is the sign bit, so it comes last although its
  // raw value is the smallest number.
  EXPECT_THAT(ends.elements(), ElementsAre(Bits::fromRawValue(2), Bits::fromRawValue(INT64_MIN)));
  // 3 is bits 0 and 1. Subtracting it clears bit 1 and ignores the missing bit 0, while contains
  // asks for both and so fails.
  EXPECT_EQ(ends.subtracting(Bits::fromRawValue(3)).rawValue, INT64_MIN);
  EXPECT_FALSE(ends.contains(Bits::fromRawValue(3)));
  EXPECT_THAT(Bits().elements(), IsEmpty());
}

TEST(TimeInterval, OnlyLeadingZerosAreLeftOut) {
  EXPECT_EQ(asColonSeparatedString(0), "00:00:00");
  EXPECT_EQ(asColonSeparatedString(125.9), "00:02:05");
  // One of each unit is 86400 + 3600 + 60 + 1 = 90061 seconds.
  EXPECT_EQ(asColonSeparatedString(timeInterval({1, 1, 1, 1})), "01:01:01:01");
  // Hours are the largest unit here, so they take in the days: 5 * 24 = 120, with no wrap at 24.
  EXPECT_EQ(asColonSeparatedString(days(5), Unit::hour, Unit::hour), "120:00:00");
  EXPECT_EQ(asColonSeparatedString(3900, Unit::day, Unit::minute), "01:05:00");
  // 86700 s is a day and five minutes. The zero hours follow a day that is not zero and must be
  // written, or the fields would shift.
  EXPECT_EQ(asColonSeparatedString(86700, Unit::day, Unit::minute), "01:00:05:00");
}

TEST(TimeInterval, ComponentsAreCutTowardsZeroForAnyValue) {
  EXPECT_EQ(components(90061.9), (TimeComponents{1, 1, 1, 1}));
  // The sign goes to each part: -61 s is minus one minute and minus one second.
  EXPECT_EQ(components(-61), (TimeComponents{0, 0, -1, -1}));
  // Converting NaN or infinity straight to an integer is undefined in C++, so these need a defined
  // result: zeros for NaN and a positive number of days for infinity.
  EXPECT_EQ(components(NAN), TimeComponents{});
  EXPECT_GT(components(INFINITY).days, 0);
}

TEST(Dates, AreReadStrictlyAndWrittenInGMT) {
  const Date date(1709629447s);
  EXPECT_EQ(imf::string(date), "Tue, 05 Mar 2024 09:04:07 GMT");
  EXPECT_EQ(imf::date("Tue, 05 Mar 2024 09:04:07 GMT"), date);
  // One moment in three zones: EST is five hours behind GMT, and GMT+1 is one hour ahead.
  for (const char* time : {"09:04:07 GMT", "04:04:07 EST", "10:04:07 GMT+1"})
    EXPECT_EQ(DateParser::parse("Tue, 05 Mar 2024 "s + time), date) << time;
  for (const char* text :
       {"", "2024-03-05", "Tue, 32 Mar 2024 09:04:07 GMT", "Tue, 05 Mar 2024 09:04:07 GMT!"})
    EXPECT_EQ(DateParser::parse(text), std::nullopt) << text;

  // The end is not included, so a step of one minute over two minutes gives two dates and then
  // nothing.
  DateSequence sequence{date, date + 2min, 1min};
  EXPECT_EQ(sequence.next(), date);
  EXPECT_EQ(sequence.next(), date + 1min);
  EXPECT_EQ(sequence.next(), std::nullopt);
}

TEST(OSVersion, RoundTripsThroughItsText) {
  // Up to three numbers are read and the rest is ignored, so the "x" in fourth place does no harm.
  // An empty part between dots is skipped.
  for (const auto& [text, written] :
       TextPairs{{"14", "14"}, {"14.2.1.x", "14.2.1"}, {"14..2", "14.2"}, {"+14.0.1", "14.0.1"}, {"", "0"}})
    EXPECT_EQ(osString(osVersion(text).value()), written);
  // Within the first three parts anything but a number fails, and so does one too large for 64
  // bits.
  for (const char* text : {"14.x", "14. 2", "+-1", "+", "99999999999999999999"})
    EXPECT_FALSE(osVersion(text)) << text;
}

TEST(Text, IsSplitAndTrimmed) {
  // Empty pieces are dropped before each piece is trimmed, so the piece made of one space still
  // counts as an element. The no-break space is trimmed too.
  EXPECT_THAT(splitToArray("a, ,\u00A0é b\t", ',', isWhitespace), ElementsAre("a", "", "é b"));
  EXPECT_THAT(splitToArray(",a,, b", ','), ElementsAre("a", " b"));
  EXPECT_THAT(splitToArray(std::nullopt, ','), IsEmpty());
  // Each line is cut at its end, where bars and carriage returns go along with the spaces. The
  // space that begins the last line stays.
  EXPECT_EQ(trimTrailingSpaces("a | \n \r\n b\t"), "a\n\n b");
}

TEST(Text, CountsCharactersAsTheUserSeesThem) {
  // Four characters to the user: e with a combining accent, a flag made of two code points, x and
  // y.
  const std::string text = "e\u0301🇨🇭xy";
  EXPECT_EQ(characterAt(text, 1), "🇨🇭");
  EXPECT_EQ(substring(text, 0, 2), "e\u0301🇨🇭");
  EXPECT_EQ(substring(text, 2), "xy");
  EXPECT_EQ(substring("abc", 9), "");
  // The index is in bytes: e takes one and its accent two, so the second character starts at 3.
  EXPECT_EQ(indexAt(text, 1), 3);
  // The first and last words supply the letters, so "lima" is left out. Words that do not begin
  // with a letter are passed over, and a question mark stands in when none is left.
  for (const auto& [name, expected] : TextPairs{{"alpha lima\tbravo", "AB"},
                                                {"charlie", "C"},
                                                {"- x [y", "X"},
                                                {" ", "?"},
                                                {"e\u0301a ñ", "E\u0301Ñ"}})
    EXPECT_EQ(initials(name), expected);
}

TEST(Text, FourCharacterCodesAreLittleEndianAndSigned) {
  // The first character goes into the lowest byte: A is 0x41, and D, the fourth, ends up on top.
  // The fifth is ignored.
  EXPECT_EQ(charPattern("ABCDE"), 0x44434241);
  EXPECT_EQ(charPattern("A"), 0x41);
  EXPECT_EQ(charPattern("\xff\xff\xff\xff"), -1);
}

TEST(Text, EmailAddressesAreRecognisedAlsoAmongHostileTexts) {
  for (const char* text : {"a@EXAMPLE.ORG", "o'hara.b@example.org", R"("a\ b"@example.org)", "a@[192.0.2.1]"})
    EXPECT_TRUE(isValidEmail(text)) << text;
  // The whole text must match, so even a trailing newline is refused. The long run of backslashes
  // in an unclosed bracket would exhaust the stack of a matcher that recursed for each character.
  for (const std::string& text : {"a@example"s, "a b@example.org"s, "a@example.org\n"s, "\xff@example.org"s,
                                  "a@[1.1.1.a:" + std::string(100'000, '\\')})
    EXPECT_FALSE(isValidEmail(text)) << text.substr(0, 20);
}

TEST(Text, OptionalsAreDescribed) {
  EXPECT_EQ(stringForLog(std::optional<int>()), "null");
  EXPECT_EQ(stringForLog(std::optional(3)), "3");
  EXPECT_EQ(stringForLog(std::optional(platform::toData("é"))), "é");
  EXPECT_EQ(stringForLog(std::optional(platform::Data{0xFF, 0xFE})), "-");
  EXPECT_EQ(optionalDescription(std::optional("a\""s)), R"(Optional("a\""))");
  EXPECT_EQ(optionalDescription(std::optional<int>()), "nil");
  // The sign is written before the magnitude, rather than as the two's complement digits.
  EXPECT_EQ(fingerprint(-255), "-ff");
}

TEST(LaunchArguments, TheFirstWithTheKeyDecides) {
  // "mode=" comes first and has no value, so the later "mode=fast" is not consulted. "levels" must
  // not match "level", and a value runs from the first equals sign to the end.
  const auto scope = platform::overrideDependency<platform::LaunchArgumentsKey>(
      {"x", "mode=", "mode=fast", "levels=1", "level=a=b", "level=c"});
  EXPECT_EQ(firstArgumentValue("mode"), std::nullopt);
  EXPECT_EQ(firstArgumentValue("level"), "a=b");
  EXPECT_EQ(firstArgumentValue("x"), std::nullopt);
}

TEST(Addresses, AreValidatedByFamily) {
  EXPECT_EQ(validateIPv4("1.2.3.4"), IPv4Validator::valid);
  for (const auto text : {"1.2.3"sv, "1.2.3.256"sv, "::ffff:1.2.3.4"sv, "1.2.3.4\0x"sv})
    EXPECT_EQ(validateIPv4(text), IPv4Validator::invalid) << text;
  EXPECT_EQ(validateIPv6("2001:db8::1"), IPv6Validator::valid);
  for (const char* text : {"1.2.3.4", "1::2::3"}) EXPECT_EQ(validateIPv6(text), IPv6Validator::invalid);
}

TEST(Addresses, StayValidWhenTruncated) {
  // The last octet or group becomes zero. "::" may occur only once in an address, so "fe80::a:b"
  // ends in a written 0, while the address without one may end in "::".
  for (const auto& [ip, truncated] :
       TextPairs{{"192.168.1.42", "192.168.1.0"},
                 {"2001:db8:85a3:0:0:8a2e:370:7334", "2001:db8:85a3:0:0:8a2e:370::"},
                 {"2001:db8::1", "2001:db8::"},
                 {"fe80::a:b", "fe80::a:0"},
                 {"::", "::"},
                 {"::ffff:1.2.3.4", "::ffff:1.2.3.0"}})
    EXPECT_EQ(TruncatedIp::make(ip)->value, truncated);
  EXPECT_FALSE(TruncatedIp::make("localhost"));
}

TEST(URL, IsTakenApartAsItWasWritten) {
  // The scheme is lowered and the host loses its brackets. path and query keep their escapes, and
  // only absolutePath decodes them.
  const URL url = URL::parse("HTTPS://user@[::1]:8443/a%20b?q=%26#top").value();
  EXPECT_EQ(std::tuple(url.scheme(), url.host(), url.port(), url.path(), url.query(), url.absolutePath()),
            std::tuple("https", "::1", 8443, "/a%20b", "q=%26", "/a b"));
  EXPECT_EQ(URL::parse("mailto:a@example.org")->host(), "");
  for (const auto text : {""sv, "a b"sv, "https://a/%zz"sv, "https://a:port/"sv, "https://a\\@b"sv, "a\0b"sv})
    EXPECT_FALSE(URL::parse(text)) << text;
}

TEST(URL, AppendedItemsCannotChangeItsShape) {
  // The characters that have a meaning in a query are escaped, and an item without a value is
  // written as its bare name. Items go before the fragment, whose own question mark does not start
  // a query.
  for (const auto& [before, after] : TextPairs{{"https://a/b", "https://a/b?k=%26%3D%23%2B%20&flag"},
                                               {"https://a?", "https://a?k=%26%3D%23%2B%20&flag"},
                                               {"https://a?x#y?", "https://a?x&k=%26%3D%23%2B%20&flag#y?"}})
    EXPECT_EQ(URL::parse(before)->appendingQueryItems({{"k", "&=#+ "}, {"flag"}}).absoluteString(), after);
}

TEST(Passwords, TheFirstFaultIsReported) {
  using enum PasswordValidationError;
  // The two rows with "short" show the order: a confirmation of "other" is reported as unequal
  // before the length is looked at. Length is counted in visible characters, so a combining accent
  // adds none and the accented password is too short despite its larger number of bytes.
  const std::tuple<const char*, const char*, std::optional<PasswordValidationError>> cases[] = {
      {"", "", passwordEmpty},
      {"short", "", passwordShouldHaveAtLeastEightCharacters},
      {"short", "other", passwordNotEqual},
      {"éééée\u0301éé", "éééée\u0301éé", passwordShouldHaveAtLeastEightCharacters},
      {"12345678", "", passwordNotEqual},
      {"12345678", "12345678", std::nullopt}};
  for (const auto& [password, confirmation, expected] : cases) {
    std::optional<PasswordValidationError> thrown;
    try {
      PasswordValidator().validate(PasswordRestrictions::default_, password, confirmation);
    } catch (const Error& error) {
      // The validator throws a general Error, and the specific fault is taken out of it for the
      // comparison.
      thrown = *error.as<PasswordValidationError>();
    }
    EXPECT_EQ(thrown, expected) << password << " " << confirmation;
  }
  EXPECT_NO_THROW(PasswordValidator().validate({}, "", ""));
}

}  // namespace
}  // namespace tavoro::foundation
