#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/bundle/bundle.h"
#include "strings/format.h"

namespace tavoro::strings {

/// "Strings_Strings.bundle", searched for once.
struct StringsBundleKey {
  using Value = platform::Bundle;
  static Value liveValue();
};

platform::Bundle stringsResourceBundle();

/// The text of `key` in the user's language, else in English, else the key itself. `fallback` serves only a
/// bundle without English. For a user whose first language is the bare "en" there is no second try.
TextFormat localizedText(std::string_view key, std::string_view table, std::string_view fallback);

/// What every accessor of `Localizable` does: looks the key up and formats it for the user's first language.
std::string finishedText(const char* key, const char* fallback, std::initializer_list<Argument> arguments);

}  // namespace tavoro::strings
