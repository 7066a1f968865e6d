#pragma once

#include <string>

#include "foundation/translations_exposing.h"
#include "platform/coding/raw_value.h"

namespace tavoro::api {

/// The service's own texts. A raw value is both the key and the English text.
enum class SRTranslations {
  _core_external_accounts_address_required_popup_title,
  _core_external_accounts_update_required_popup_title,
  _core_api_might_be_blocked_message,
};

constexpr auto rawValues(SRTranslations) {
  using enum SRTranslations;
  return platform::rawTexts<SRTranslations>({
      // External accounts address required popup title
      {_core_external_accounts_address_required_popup_title, "Tavoro address required"},
      // External accounts update required popup title
      {_core_external_accounts_update_required_popup_title, "Update required"},
      // Message shown when we suspect that the Tavoro servers are blocked
      {_core_api_might_be_blocked_message,
       "The Tavoro servers are unreachable. It might be caused by wrong network configuration, "
       "Tavoro servers not working or Tavoro servers being blocked"},
  });
}

struct SRTranslationsCatalogue : foundation::TranslationsExposing<SRTranslationsCatalogue> {
  /// The module's resources. Stops the process when they are not installed.
  static const platform::Bundle& bundle();
};

/// The text in the user's language.
std::string l10n(SRTranslations text);

}  // namespace tavoro::api
