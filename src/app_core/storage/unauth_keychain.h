#pragma once

#include <memory>
#include <optional>

#include "stores/keychain_actor.h"
#include "transport/credential.h"

namespace tavoro::app_core {

/// Keeps the session that the application uses before a user signs in. A failure is only logged.
class UnauthKeychainHandle {
 public:
  virtual ~UnauthKeychainHandle() = default;
  virtual std::optional<transport::AuthCredential> fetch() = 0;
  virtual void store(const transport::AuthCredential& credentials) = 0;
  virtual void clear() = 0;
};

/// Blocks on the keychain. Safe from any thread.
class UnauthKeychain final : public UnauthKeychainHandle {
 public:
  static std::shared_ptr<UnauthKeychain> default_();

  std::optional<transport::AuthCredential> fetch() override;
  void store(const transport::AuthCredential& credentials) override;
  void clear() override;

 private:
  const stores::KeychainActor keychain_;
};

struct UnauthKeychainHandleDependencyKey {
  using Value = std::shared_ptr<UnauthKeychainHandle>;
  static Value liveValue() { return UnauthKeychain::default_(); }
};

}  // namespace tavoro::app_core
