/*
 * Derives language tags from the locale variables of the environment, keeping their order and
 * dropping repeats. A variable that is set but empty counts as unset.
 */
#include "platform/bundle/languages.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tavoro::platform {
namespace {

std::string firstVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

PreferredLanguagesKey::Value PreferredLanguagesKey::liveValue() {
  // LANGUAGE may itself be a list split by colons, so joining both sources with one lets a single
  // loop read them.
  std::istringstream locales(firstVariable({"LANGUAGE"}) + ":" +
                             firstVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
  Value tags;
  for (std::string locale; std::getline(locales, locale, ':');) {
    // "de_CH.UTF-8" is cut to "de_CH" and becomes "de-CH".
    std::string tag = locale.substr(0, locale.find_first_of(".@"));
    std::ranges::replace(tag, '_', '-');
    const bool namesLanguage = !tag.empty() && tag != "C" && tag != "POSIX";
    if (namesLanguage && std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace tavoro::platform
