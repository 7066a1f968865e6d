#include "api/service_bundle.h"

#include "platform/bundle/resource_bundle.h"

namespace tavoro::api {

const platform::Bundle& servicesResourceBundle() {
  static platform::Immortal<platform::Bundle> bundle(
      platform::findResourceBundle("TavoroCore_TavoroCoreServices"));
  return *bundle;
}

std::string majorVersion(const platform::Bundle& bundle) {
  return bundle.infoString("CFBundleShortVersionString").value_or("Unknown");
}

}  // namespace tavoro::api
