/*
 * Makes the typed keys under which small settings are stored. Most have fixed names. The last two
 * append the name of the signed-in user, looked up at each call, and live in the domain's user
 * defaults. Make those anew after a change of user, since a key keeps the name it was made with.
 */
#include "app_core/storage/app_storage_keys.h"

#include "app_core/log.h"
#include "domain/domain_user_defaults.h"
#include "foundation/unicode.h"
#include "platform/shared_value/app_storage.h"
#include "stores/auth_keychain.h"

namespace tavoro::app_core::shared_keys {
namespace {

using platform::appStorage;
using platform::SharedKey;

std::optional<std::string> username() {
  return platform::dependency<stores::AuthKeychainHandleDependencyKey>()->username();
}

}  // namespace

SharedKey<std::optional<std::string>> userCountry() {
  return appStorage<std::optional<std::string>>("userCountry");
}

SharedKey<std::optional<std::string>> userIP() {
  return appStorage<std::optional<std::string>>("userIP");
}

SharedKey<std::optional<platform::Date>> lastLocationRetrieval() {
  return appStorage<std::optional<platform::Date>>("lastLocationRetrieval");
}

SharedKey<std::optional<std::int64_t>> userTier() {
  return appStorage<std::optional<std::int64_t>>("userTier");
}

SharedKey<bool> killSwitch() {
  // The stored name differs from the function's. Changing it would leave existing settings unread
  // and give false.
  return appStorage("Firewall", false);
}

// Stored settings rely on one of these keys keeping the name's case and the other lowering it.

SharedKey<std::optional<domain::BlockwellType>> blockwellLevel() {
  // User "Ana" gets "BlockwellAna" here but "BastionToggleana" below. With nobody signed in the
  // name is just the prefix.
  return appStorage("Blockwell" + username().value_or(""), std::optional<domain::BlockwellType>(),
                    domain::domainUserDefaults());
}

SharedKey<bool> bastionToggle() {
  const std::optional<std::string> name = username();
  if (!name) log.warning("No username available. BastionToggle key will use no user identifier.");
  return appStorage("BastionToggle" + foundation::lowercased(name.value_or("")), false,
                    domain::domainUserDefaults());
}

}  // namespace tavoro::app_core::shared_keys
