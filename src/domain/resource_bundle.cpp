/*
 * Finds the domain's resource bundle on the first call and returns that same object afterwards.
 */
#include "domain/resource_bundle.h"

#include "platform/bundle/resource_bundle.h"

namespace tavoro::domain {

const platform::Bundle& domainResourceBundle() {
  static platform::Immortal<platform::Bundle> bundle(platform::findResourceBundle("Domain_Domain"));
  return *bundle;
}

}  // namespace tavoro::domain
