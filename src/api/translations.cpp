#include "api/translations.h"

#include "platform/bundle/resource_bundle.h"

namespace tavoro::api {

const platform::Bundle& SRTranslationsCatalogue::bundle() {
  static platform::Immortal<platform::Bundle> bundle(
      platform::findResourceBundle("TavoroCore_TavoroCoreServices"));
  return *bundle;
}

std::string l10n(SRTranslations text) {
  return SRTranslationsCatalogue::localized(rawValue(text));
}

}  // namespace tavoro::api
