#pragma once

#include <string>
#include <vector>

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

/// The user's languages as tags such as "de-CH", most preferred first. May be empty.
struct PreferredLanguagesKey {
  using Value = std::vector<std::string>;

  /// From LANGUAGE, then the first of LC_ALL, LC_MESSAGES and LANG that is set.
  static Value liveValue();
  static Value testValue() { return {"en-US"}; }
};

/// Read again at each call, so that a language that the user changes while the program runs is seen.
inline std::vector<std::string> preferredLanguages() {
  if (const auto* overridden = DependencyValues::current().find<PreferredLanguagesKey>()) return *overridden;
  if (dependencyContext() == DependencyContext::test) return dependency<PreferredLanguagesKey>();
  return PreferredLanguagesKey::liveValue();
}

}  // namespace tavoro::platform
