/*
 * Turns theme values into text: a set of style roles into a readable list, and a flag style with a
 * country code into an image name.
 */
#include "theme/app_theme.h"

#include <utility>

#include "foundation/unicode.h"

namespace tavoro::theme::AppTheme {

std::string Style::debugDescription() const {
  static constexpr std::pair<Style, std::string_view> names[] = {
      {weak, "weak"},         {transparent, "transparent"}, {hovered, "hovered"},
      {strong, "strong"},     {active, "active"},           {hint, "hint"},
      {disabled, "disabled"}, {cancel, "cancel"},           {danger, "danger"},
      {info, "info"},         {interactive, "interactive"}, {inverted, "inverted"},
      {warning, "warning"}};
  // This is an exact match, so normal together with weak gives "weak".
  if (*this == normal) return "normal";
  std::string description;
  // The order of the table decides the order of the text: link gives "hint, interactive".
  for (const auto& [role, name] : names) {
    if (contains(role)) description.append(description.empty() ? "" : ", ").append(name);
  }
  return description;
}

std::string imageName(FlagStyle style, std::string_view countryCode) {
  return foundation::lowercased(countryCode).append("-").append(rawValue(style));
}

}  // namespace tavoro::theme::AppTheme
