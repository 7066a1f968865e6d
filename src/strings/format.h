#pragma once

#include <map>
#include <span>
#include <string>

#include "strings/argument.h"

namespace tavoro::strings {

/// A text as a table holds it, before its arguments are filled in.
struct TextFormat {
  /// The wording of a plural variable by plural category ("one", "few", "other", ...); "%d", or any other
  /// integer conversion such as "%lu", is the count.
  using Variants = std::map<std::string, std::string>;

  std::string text;
  std::map<std::string, Variants> variables;
  /// The language of the wording, whose rules choose among the variants.
  std::string language = "en";
};

/// Fills in "%@" with a value, an integer conversion ("%d", "%i", "%lu", "%zd", "%x" and their kin) with a
/// count and "%#@NAME@" with the variant for a count, each with the next argument or, as in "%2$@", a
/// numbered one. Decimal counts are written the way of `locale`, a language tag.
///
/// Any text is safe: a placeholder without an argument of its kind stays as it is written, and a plural
/// variable without variants shows the bare count.
std::string formatText(const TextFormat& format, std::span<const Argument> arguments,
                       const std::string& locale);

}  // namespace tavoro::strings
