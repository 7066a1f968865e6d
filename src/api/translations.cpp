#include "api/translations.h"

#include "api/service_bundle.h"

namespace tavoro::api {

const platform::Bundle& SRTranslationsCatalogue::bundle() {
  return servicesResourceBundle();
}

std::string l10n(SRTranslations text) {
  return SRTranslationsCatalogue::localized(rawValue(text));
}

}  // namespace tavoro::api
