/*
 * Keeps the session credentials as one JSON item in the keychain, and a copy of the user's id and
 * name in memory. Each operation goes to the keychain first and updates the copy after, so a throw
 * leaves the copy as it was.
 */
#include "stores/auth_keychain.h"

#include "platform/coding/coding.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::stores {
namespace {

constexpr const char* itemKey = "authCredentials";

}  // namespace

std::shared_ptr<AuthKeychain> AuthKeychain::default_() {
  static platform::Immortal<std::shared_ptr<AuthKeychain>> instance(std::make_shared<AuthKeychain>());
  return *instance;
}

std::optional<AuthCredentials> AuthKeychain::fetch() {
  const std::lock_guard lock(accessMutex_);
  std::optional<AuthCredentials> credentials;
  if (const auto data = keychain_.getData(itemKey))
    credentials = platform::JSONDecoder().decode<AuthCredentials>(*data);
  // An absent item empties the copy as well. Until the first fetch or store the copy is empty,
  // even if the keychain holds credentials.
  remember(credentials);
  return credentials;
}

void AuthKeychain::store(const AuthCredentials& credentials) {
  const std::lock_guard lock(accessMutex_);
  keychain_.set(platform::JSONEncoder().encode(credentials), itemKey);
  remember(credentials);
}

void AuthKeychain::clear() {
  const std::lock_guard lock(accessMutex_);
  keychain_.remove(itemKey);
  remember(std::nullopt);
}

void AuthKeychain::remember(const std::optional<AuthCredentials>& credentials) {
  user_.mutate([&](User& user) {
    user = credentials ? User{credentials->userId, credentials->username} : User();
  });
}

}  // namespace tavoro::stores
