#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/atomic.h"
#include "platform/bundle/bundle.h"

namespace tavoro::foundation {

/// The base of a module's catalogue of texts. `Catalogue` has a static `bundle()`, and gives each of its
/// cases an `l10n` text by `localized`.
template <class Catalogue>
class TranslationsExposing {
 public:
  /// Marks the texts that the table lacks. Empty at first.
  static std::string prefixForMissingValue() { return prefix().value(); }

  static void setPrefixForMissingValue(std::string text) {
    prefix().mutate([&](std::string& stored) { stored = std::move(text); });
  }

  /// The text of `key` in the bundle's default table; else the prefix and `value`, or the prefix and the key.
  /// The comment is for translators.
  static std::string localized(std::string_view key, std::optional<std::string_view> value = std::nullopt,
                               std::string_view /*comment*/ = {}) {
    return Catalogue::bundle().localizedString(key, prefixForMissingValue().append(value.value_or(key)));
  }

 private:
  static Atomic<std::string>& prefix() {
    static platform::Immortal<Atomic<std::string>> text;
    return *text;
  }
};

}  // namespace tavoro::foundation
