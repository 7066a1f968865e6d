/*
 * Checks the generated text functions and the formatter below them: filling in arguments, choosing
 * plural variants, and falling back when a table, a key or an argument is lacking. Most tests
 * choose the bundle and the languages through a dependency scope, which has to stay alive while
 * texts are looked up. The function under test then finds the text, picks a variant by the count
 * and replaces the placeholders. One test instead changes the environment and reads it through the
 * live dependency.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "platform/bundle/languages.h"
#include "platform/bundle/resource_bundle.h"
#include "platform/property_list/property_list.h"
#include "strings/localizable.h"
#include "strings/lookup.h"
#include "support/temporary_folder.h"

namespace tavoro::strings {
namespace {

using namespace Localizable;
using platform::Bundle;
using testing::EndsWith;
using testing::HasSubstr;

// Overrides the bundle and the languages together. The caller must hold the result, as the
// override ends with it.
platform::DependencyScope reading(Bundle bundle, std::vector<std::string> languages) {
  return platform::DependencyScope(platform::DependencyValues::current()
                                       .with<StringsBundleKey>(std::move(bundle))
                                       .with<platform::PreferredLanguagesKey>(std::move(languages)));
}

TEST(Localizable, FillsInValuesCountsAndSites) {
  // A value that itself looks like a format, as in the `viaCountry` case, must be put in
  // untouched. Counts are grouped, as in 12,000, and each picks its own plural: 1 gives `hour`
  // while 0 gives `minutes`.
  const std::pair<std::string, std::string_view> cases[] = {
      {_5ConnectionsDescription(), "Connect up to 5 devices\nat the same time"},
      {ferroliteImportAppsSubtitle1(), "Drag and drop here or "},
      {serverLoadPercentage(42), "42% Load"},
      {blockwellStatsBlockedK(1.5), "1.5 K"},
      {upsellVpnPacerIncreaseConnectionSpeeds(), "Increase connection speeds by up to 50% with VPN Pacer."},
      {viaCountry("%@ %n %{accountHost} 100%%"), "via %@ %n %{accountHost} 100%%"},
      {connectionCardAccessibilityBrowsingFromFullDetails("Poland", "#1", std::string("WireGuard")),
       "You are safely browsing from Poland Server #1 using WireGuard."},
      {sessionLengthHoursAndMinutes(1, 0), "1 hour 0 minutes"},
      {welcomeScreenFeatureServersCountries(12000, 1), "12,000 servers in 1 country"},
      {maximumDevicePlanLimitPart2(10), " to get up to 10 devices connected at the same time."},
      {stepOf(2, 3), "Step 2 of 3"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);

  EXPECT_THAT(delinquentUserDescription(), EndsWith("unpaid invoices at account.tavorovpn.example"));
  const auto scope = platform::overrideDependency<platform::MainBundleKey>(
      {"/", std::nullopt, nlohmann::json{{"AccountSiteURL", "https://vpn.test/account/"}}});
  // The address is shown without its scheme and without its closing slash.
  EXPECT_THAT(upgradeUnavailableBody(), EndsWith("please visit vpn.test/account to upgrade."));
}

TEST(FormatText, EveryIntegerConversionShowsTheCountAndChoosesItsPluralVariant) {
  const std::pair<const char*, const char*> cases[] = {
      {"%d", "12,000"},   {"%i", "12,000"},   {"%u", "12,000"},   {"%ld", "12,000"}, {"%lu", "12,000"},
      {"%lld", "12,000"}, {"%lli", "12,000"}, {"%llu", "12,000"}, {"%zd", "12,000"}, {"%zu", "12,000"},
      {"%hd", "12,000"},  {"%hhu", "12,000"}, {"%jd", "12,000"},  {"%td", "12,000"}, {"%qd", "12,000"},
      {"%x", "2ee0"},     {"%X", "2EE0"},     {"%o", "27340"}};
  const Argument one[] = {std::int64_t{1}};
  const Argument many[] = {std::int64_t{12000}};
  for (const auto& [conversion, count] : cases) {
    const std::string written = conversion;
    // `%#@N@` stands for the variable N, whose variant is chosen by the count and then formatted
    // with it. With `%x`, 12000 picks `other` and gives "2ee0 days left", in hexadecimal and
    // without grouping.
    const TextFormat plural{"%#@N@ left", {{"N", {{"one", written + " day"}, {"other", written + " days"}}}}};
    EXPECT_EQ(formatText(plural, one, "en"), "1 day left") << conversion;
    EXPECT_EQ(formatText(plural, many, "en"), std::string(count) + " days left") << conversion;
    EXPECT_EQ(formatText({written + " in all"}, many, "en"), std::string(count) + " in all") << conversion;
  }
  const Argument text[] = {std::string_view("a")};
  // A placeholder uses up its argument even when the kind is wrong: `%lu` takes the text, so none
  // is left for `%@`.
  EXPECT_EQ(formatText({"%lu %@"}, text, "en"), "%lu %@") << "a text is no count";
}

TEST(Localizable, TheEnglishTableIsWholeAndItsBoldPhrasesStandInTheirTexts) {
  const auto file = stringsResourceBundle().pathForResource("en.lproj/Localizable", "strings");
  const auto table = valueOrThrow(platform::parsePropertyList(test::contentOf(file.value())));
  EXPECT_EQ(table.size(), 1157);
  for (const auto& [key, phrase] : table.items()) {
    const std::size_t ending = key.find("_bold");
    // The capital K of this one is meant.
    if (ending == key.npos || key == "_kill_switch_reconnection_bold2") continue;
    // For a key such as `x_bold` or `x_bold2` the full text is under `x`. The phrase must occur
    // there letter for letter, case included.
    EXPECT_THAT(localizedText(key.substr(0, ending), "Localizable", "").text,
                HasSubstr(phrase.get<std::string>()));
  }
}

TEST(Localizable, ATranslationHasItsOwnOrderAndPluralFormsAndFallsBackToEnglish) {
  const auto scope = reading(platform::findResourceBundle("StringsFixture"), {"pl-PL"});
  EXPECT_EQ(cancel(), "Anuluj");
  // The arguments are date and then price, but the Polish sentence names the price first.
  EXPECT_EQ(subscriptionRenewalDate("1 maja", "99 zł"), "Za 99 zł rocznie, odnowienie 1 maja");
  // Hours come before days here although days are passed first. Polish has a form for 1, another
  // for 22, which ends in 2, and a third for 5; thousands are parted by a no-break space.
  EXPECT_EQ(sessionLengthDaysAndHours(1, 22), "22 godziny i 1 dzień");
  EXPECT_EQ(sessionLengthDaysAndHours(12000, 5), "5 godzin i 12\u00A0000 dni");
  EXPECT_EQ(sessionLengthDaysAndHours(2, 1), "1 godzina i 2 dni");
  EXPECT_EQ(ok(), "OK");
  EXPECT_EQ(continue_(), "Continue") << "a translation that equals its key counts as missing";
}

TEST(Localizable, FollowALanguageThatChangesWhileTheProgramRuns) {
  const auto bundle =
      platform::overrideDependency<StringsBundleKey>(platform::findResourceBundle("StringsFixture"));
  // The live context reads the languages from the environment, which the loop changes, while the
  // overridden bundle stays in force. It must be set back at the end, or the tests that follow
  // would run in it too.
  platform::setDependencyContext(platform::DependencyContext::live);
  // Coming back to Polish after English shows that no lookup sticks to an earlier language.
  for (const auto& [language, text] :
       {std::pair{"pl_PL.UTF-8", "Anuluj"}, {"en_GB", "Cancel"}, {"pl", "Anuluj"}}) {
    ::setenv("LANGUAGE", language, 1);
    EXPECT_EQ(cancel(), text) << language;
  }
  ::unsetenv("LANGUAGE");
  platform::setDependencyContext(platform::DependencyContext::test);
}

TEST(Localizable, EnglishTextsKeepEnglishPluralRulesForOtherUsers) {
  // The text comes from the English table, so the plural rule has to be the English one too; the
  // French rule would give "0 day".
  const auto scope = reading(stringsResourceBundle(), {"fr-FR"});  // where 0 is singular
  EXPECT_EQ(sessionLengthDays(0), "0 days");
}

TEST(Localizable, AMissingKeyShowsAsItselfUnlessTheBundleHasNoEnglish) {
  const test::TemporaryFolder folder;
  const auto bundleWith = [&](const std::string& name, const std::string& language) {
    // The table lacks `_get_plan`, and its entry for `_countries_count` is damaged, with a number
    // where the format text belongs.
    const nlohmann::json damaged{{"_countries_count", {{"format", 1}}}};
    folder.write(name + "/" + language + ".lproj/Localizable.strings",
                 *platform::serializePropertyList(damaged));
    return *Bundle::open(folder / name);
  };
  const Bundle english = bundleWith("english", "en");
  const Bundle polish = bundleWith("polish", "pl");
  // With an English table, both gaps show the key. With the Polish one alone they give "Get Plus
  // Plan" and a bare 3, except where `en` itself is preferred; `en-US` does not have that effect.
  const struct {
    Bundle bundle;
    std::vector<std::string> languages;
    std::string_view plain, plural;
  } cases[] = {
      {english, {"en-US"}, "_get_plan", "_countries_count"},
      {english, {}, "_get_plan", "_countries_count"},
      {polish, {"en", "pl"}, "_get_plan", "_countries_count"},
      {polish, {"en-US"}, "Get Plus Plan", "3"},
      {polish, {"pl"}, "Get Plus Plan", "3"},
      {polish, {}, "Get Plus Plan", "3"},
  };
  for (const auto& [bundle, languages, plain, plural] : cases) {
    SCOPED_TRACE(bundle.bundleURL().string() + testing::PrintToString(languages));
    const auto scope = reading(bundle, languages);
    EXPECT_EQ(getPlan("Plus"), plain);
    EXPECT_EQ(countriesCount(3), plural);
  }
}

TEST(FormatText, LeavesAPlaceholderWithoutAnArgumentOfItsKindAsItIs) {
  const Argument arguments[] = {"text", 7};
  // Argument 1 is the text and argument 2 is 7. In the first case they fill `%@` and `%lld`, and
  // the last two placeholders find nothing left. Positions count from 1, so `%0$@` and `%3$@`
  // stay, as does a position too large for an integer.
  const std::pair<std::string, std::string_view> cases[] = {
      {"%@ %lld %@ %d", "text 7 %@ %d"},
      {"%d %@", "%d %@"},
      {"%#@N@", "%#@N@"},
      {"%2$#@N@", "7 %@ %#@N@ %"},
      {"%0$@ %3$@ %99999999999999999999999$@", "%0$@ %3$@ %99999999999999999999999$@"},
      {"%s %n %{nowhere} %\xff %", "%s %n %{nowhere} %\xff %"},
      {"%%@ %%%@", "%@ %text"},
  };
  for (const auto& [text, expected] : cases) {
    // The unknown locale leaves the variant `other`. Through `%2$#@N@` its `%d` becomes 7, while
    // the nested `%#@N@` stays as it is, so a variable that names itself cannot go round for ever.
    EXPECT_EQ(formatText({text, {{"N", {{"other", "%d %@ %#@N@ %%"}}}}}, arguments, "not a locale"),
              expected);
  }
}

}  // namespace
}  // namespace tavoro::strings
