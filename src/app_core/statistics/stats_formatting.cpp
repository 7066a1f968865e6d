/*
 * Shortens counts and byte sizes by dividing by 1000 until the rounded number stays below 1000,
 * then writes them with ICU in the user's first language. Both functions share the rounding test
 * and the number formatter, and differ in their units and decimals.
 */
#include "app_core/statistics/stats_formatting.h"

#include <cmath>

#include <unicode/numberformatter.h>

#include "platform/bundle/languages.h"
#include "strings/localizable.h"

namespace tavoro::app_core {
namespace {

using icu::number::LocalizedNumberFormatter;
using icu::number::Precision;

// Without a preferred language, or with a tag that ICU rejects, English is used.
LocalizedNumberFormatter formatter(int maximumFractionDigits) {
  const std::vector<std::string> languages = platform::preferredLanguages();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale =
      icu::Locale::forLanguageTag(languages.empty() ? "en" : languages.front(), status);
  return icu::number::NumberFormatter::withLocale(U_SUCCESS(status) ? locale : icu::Locale::getEnglish())
      .grouping(UNUM_GROUPING_OFF)
      .precision(Precision::maxFraction(maximumFractionDigits));
}

std::string format(const LocalizedNumberFormatter& formatter, double number) {
  UErrorCode status = U_ZERO_ERROR;
  std::string text;
  // ICU calls do nothing once the status holds a failure, so one check after the chain is enough.
  formatter.formatDouble(number, status).toString(status).toUTF8String(text);
  return U_SUCCESS(status) ? text : "0";
}

// Tests the number as it will be rounded. With one decimal the limit is 999.95, so 999,960 passes
// 999.96 K and becomes "1 M" rather than "1000 K".
bool roundsToThousandOrMore(double number, int fractionDigits) {
  return number >= 1000 - 0.5 / std::pow(10, fractionDigits);
}

}  // namespace

std::string BlockwellStatsNumberFormatter::string(std::int64_t count) {
  // Entry 0 stands for one division by 1000. The largest 64-bit count is about 9.2 after six
  // divisions, so the index stays within the array.
  static constexpr std::string (*withSuffix[])(const strings::Value&) = {
      Localizable::blockwellStatsBlockedK, Localizable::blockwellStatsBlockedM,
      Localizable::blockwellStatsBlockedG, Localizable::blockwellStatsBlockedT,
      Localizable::blockwellStatsBlockedP, Localizable::blockwellStatsBlockedE};
  // Converted before taking the magnitude, because the lowest 64-bit integer has no positive
  // counterpart.
  double number = std::abs(static_cast<double>(count));
  std::size_t thousands = 0;
  for (; roundsToThousandOrMore(number, 1); ++thousands) number /= 1000;
  const std::string text = format(formatter(1), number);
  return thousands == 0 ? text : withSuffix[thousands - 1](text);
}

std::string byteCountText(std::uint64_t bytes) {
  using icu::MeasureUnit;
  struct Unit {
    MeasureUnit (*unit)();
    int fractionDigits;
  };
  static constexpr Unit units[] = {{MeasureUnit::getByte, 0},     {MeasureUnit::getKilobyte, 0},
                                   {MeasureUnit::getMegabyte, 1}, {MeasureUnit::getGigabyte, 2},
                                   {MeasureUnit::getTerabyte, 2}, {MeasureUnit::getPetabyte, 2}};
  auto number = static_cast<double>(bytes);
  const Unit* unit = std::begin(units);
  // Each step is judged by the decimals of the current unit: 999,600 bytes would be 1000 kB
  // without decimals, so they become 1 MB. Petabytes are the last unit and may exceed 1000.
  for (; unit + 1 != std::end(units) && roundsToThousandOrMore(number, unit->fractionDigits); ++unit)
    number /= 1000;
  const UNumberUnitWidth width =
      unit == std::begin(units) ? UNUM_UNIT_WIDTH_FULL_NAME : UNUM_UNIT_WIDTH_SHORT;
  return format(formatter(unit->fractionDigits).unit(unit->unit()).unitWidth(width), number);
}

}  // namespace tavoro::app_core
