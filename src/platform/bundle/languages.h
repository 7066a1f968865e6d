#pragma once

#include <string>
#include <vector>

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

/// The user's languages as tags such as "de-CH", most preferred first. May be empty.
struct PreferredLanguagesKey {
  using Value = std::vector<std::string>;

  /// From LANGUAGE, then the first of LC_ALL, LC_MESSAGES and LANG that is set. Read again at each use, so
  /// that a language that the user changes while the program runs is seen.
  static Value liveValue();
  static constexpr bool isLiveValueReadEachTime = true;
  static Value testValue() { return {"en-US"}; }
};

inline std::vector<std::string> preferredLanguages() {
  return dependency<PreferredLanguagesKey>();
}

}  // namespace tavoro::platform
