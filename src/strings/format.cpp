/*
 * Fills the placeholders of a text with arguments, web site addresses and plural variants.
 * `formatText` runs `substitute` over the text and decides what goes into each placeholder; for a
 * plural one it picks a variant by the count and runs `substitute` again over that. A placeholder
 * that can't be filled stays as written, so a missing argument shows in the result and isn't an
 * error.
 */
#include "strings/format.h"

#include <charconv>
#include <functional>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <re2/re2.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "platform/dependencies/immortal.h"
#include "strings/web_site.h"

namespace tavoro::strings {
namespace {

struct Placeholder {
  /// In "%{site}".
  std::string site;
  /// In "%2$@".
  std::string number;
  /// An integer conversion with its length, as "d", "lu" or "zx".
  std::string integer;
  /// "@" or "#@NAME@".
  std::string conversion;
};

/// `text` with each "%%" as "%", and each placeholder replaced where `fill` has a text for it.
std::string substitute(std::string_view text,
                       const std::function<std::optional<std::string>(const Placeholder&)>& fill) {
  // The groups fill the fields of `Placeholder` in their order, and one that takes no part leaves
  // its field empty. "%2$lu" gives the number "2" and the integer "lu"; "%5d" doesn't match, as
  // widths aren't supported.
  static platform::Immortal<RE2> pattern(
      R"(%(?:\{(\w+)\}|(?:(\d+)\$)?(?:((?:hh?|ll?|[qjzt])?[diuoxX])|(@|#@\w+@))))");
  std::string result;
  for (std::size_t start = text.find('%'); start != text.npos; start = text.find('%')) {
    result += text.substr(0, start);
    text.remove_prefix(start);
    re2::StringPiece rest(text.data(), text.size());
    Placeholder placeholder;
    if (RE2::Consume(&rest, *pattern, &placeholder.site, &placeholder.number, &placeholder.integer,
                     &placeholder.conversion)) {
      // `Consume` has moved `rest` past the match, so the difference in size is the placeholder's
      // length.
      const std::string_view written = text.substr(0, text.size() - rest.size());
      // The filling goes straight to the result and isn't scanned again, so a "%" inside an
      // argument stays as it is.
      result += fill(placeholder).value_or(std::string(written));
      text.remove_prefix(written.size());
    } else {
      result += '%';
      // Both signs of "%%" go at once, so "%%d" gives "%d" and the second sign can't start a
      // placeholder. A lone "%" stands for itself.
      text.remove_prefix(text.starts_with("%%") ? 2 : 1);
    }
  }
  return result.append(text);
}

std::optional<std::string> siteText(std::string_view name) {
  if (name == "productSite") return address(WebSite::product);
  std::string account = address(WebSite::account);
  if (name == "accountSite") return account;
  if (name != "accountHost") return std::nullopt;
  const std::size_t schemeEnd = account.find("://");
  // Cuts off just the scheme and its "://", three characters; a path after the host would stay.
  return schemeEnd == account.npos ? account : account.substr(schemeEnd + 3);
}

/// Counted from 1; 0 for a number that is too large to be one.
std::size_t position(std::string_view digits) {
  // `from_chars` leaves this at 0 when the digits overflow, and `formatText` rejects 0.
  std::size_t number = 0;
  std::from_chars(digits.begin(), digits.end(), number);
  return number;
}

icu::Locale localeOf(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  // A tag that ICU can't read falls back to the root locale.
  return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

/// In the way of `locale` for a decimal conversion, else in the conversion's base.
std::string countText(std::int64_t count, std::string_view conversion, const std::string& locale) {
  // Only the last letter counts, as the length before it says nothing about a 64-bit count. With
  // "lx" 255 gives "ff" and -255 gives "-ff". The conversion must not be empty.
  switch (conversion.back()) {
    case 'o':
      return fmt::format("{:o}", count);
    case 'x':
      return fmt::format("{:x}", count);
    case 'X':
      return fmt::format("{:X}", count);
    default:
      break;
  }
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter = icu::number::NumberFormatter::withLocale(localeOf(locale));
  std::string text;
  // ICU calls do nothing once the status holds a failure, so one check at the end covers both; the
  // fallback is plain digits.
  formatter.formatInt(count, status).toString(status).toUTF8String(text);
  return U_SUCCESS(status) ? text : std::to_string(count);
}

std::string pluralCategory(std::int64_t count, const std::string& language) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(localeOf(language), status));
  std::string category;
  // In English 1 gives "one" and 5 gives "other".
  return U_SUCCESS(status) ? rules->select(static_cast<double>(count)).toUTF8String(category) : "other";
}

std::string_view variantOf(const TextFormat& format, const std::string& variable, std::int64_t count) {
  if (const auto variants = format.variables.find(variable); variants != format.variables.end()) {
    // The category follows the text's own language, for which the variants exist, while the digits
    // follow the caller's locale. A count of 1 with no "one" variant takes "other". The view
    // returned points into `format`, which must outlive it.
    for (const std::string& category : {pluralCategory(count, format.language), std::string("other")}) {
      const auto variant = variants->second.find(category);
      if (variant != variants->second.end()) return variant->second;
    }
  }
  // Without a fitting variant the bare count is shown.
  return "%d";
}

}  // namespace

std::string formatText(const TextFormat& format, std::span<const Argument> arguments,
                       const std::string& locale) {
  std::size_t unnumbered = 0;
  return substitute(format.text, [&](const Placeholder& placeholder) -> std::optional<std::string> {
    if (!placeholder.site.empty()) return siteText(placeholder.site);
    // Only placeholders without a number advance the counter, so "%2$@ %@" takes the second
    // argument and then the first.
    const std::size_t number = placeholder.number.empty() ? ++unnumbered : position(placeholder.number);
    if (number == 0 || number > arguments.size()) return std::nullopt;

    const std::string& conversion = placeholder.conversion;
    if (const auto* value = std::get_if<std::string_view>(&arguments[number - 1])) {
      // A text fits only "@", and a count only an integer conversion or a plural; a mismatch
      // leaves the placeholder as written.
      return conversion == "@" ? std::optional(std::string(*value)) : std::nullopt;
    }
    const auto count = std::get<std::int64_t>(arguments[number - 1]);
    if (!placeholder.integer.empty()) return countText(count, placeholder.integer, locale);
    if (conversion == "@") return std::nullopt;
    // Drops "#@" in front and "@" behind: "#@days@" has 7 characters, so 4 are taken from index 2,
    // "days".
    const std::string variable = conversion.substr(2, conversion.size() - 3);
    // Integer placeholders in a variant take this same count, whatever their number, so 3 with the
    // variant "%d days" gives "3 days". Others stay as written, so variants don't nest.
    return substitute(variantOf(format, variable, count), [&](const Placeholder& inner) {
      if (inner.integer.empty()) return std::optional<std::string>();
      return std::optional(countText(count, inner.integer, locale));
    });
  });
}

}  // namespace tavoro::strings
