/*
 * Composes the application group's name on the first call and keeps it for later ones.
 */
#include "domain/domain_constants.h"

#include "platform/bundle/bundle.h"

namespace tavoro::domain {

const std::string& DomainConstants::AppGroups::main() {
  // Without a prefix the name is just "group.tavorovpn.mac"; no separator is added, so the prefix
  // must end with its own.
  static platform::Immortal<std::string> identifier(
      platform::Bundle::main().infoString("AppIdentifierPrefix").value_or("") + "group.tavorovpn.mac");
  return *identifier;
}

}  // namespace tavoro::domain
