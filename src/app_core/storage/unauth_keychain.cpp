/*
 * Keeps one archived credential in the keychain, under a single key that reading, writing and
 * clearing share. Each operation catches its own errors and logs them, so callers learn of a
 * failed read only by getting no credential, and of a failed write or removal not at all.
 */
#include "app_core/storage/unauth_keychain.h"

#include "app_core/log.h"
#include "platform/dependencies/immortal.h"
#include "platform/error/error.h"

namespace tavoro::app_core {
namespace {

constexpr const char* itemKey = "unauthSessionCredentials";

void logFailure(std::string_view operation, const Error& error) {
  log.error({.category = logging::Category::keychain}, "Keychain (unauth) {} error: {}", operation,
            error.localizedDescription());
}

}  // namespace

std::shared_ptr<UnauthKeychain> UnauthKeychain::default_() {
  // Made on the first call; the language guarantees that threads arriving together get the same
  // instance.
  static platform::Immortal<std::shared_ptr<UnauthKeychain>> instance(std::make_shared<UnauthKeychain>());
  return *instance;
}

// An error from the keychain and one from unarchiving end alike, with no session.
std::optional<transport::AuthCredential> UnauthKeychain::fetch() try {
  return transport::AuthCredential::unarchive(keychain_.getData(itemKey));
} catch (const Error& error) {
  logFailure("read", error);
  return std::nullopt;
}

void UnauthKeychain::store(const transport::AuthCredential& credentials) try {
  keychain_.set(credentials.archive(), itemKey);
  log.debug({.category = logging::Category::keychain}, "Keychain (unauth) session stored");
} catch (const Error& error) {
  logFailure("write", error);
}

void UnauthKeychain::clear() try { keychain_.remove(itemKey); } catch (const Error& error) {
  logFailure("clear", error);
}

}  // namespace tavoro::app_core
