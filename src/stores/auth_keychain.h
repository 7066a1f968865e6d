#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/atomic.h"
#include "stores/keychain_actor.h"

namespace tavoro::stores {

/// The session of a signed-in user.
struct AuthCredentials {
  std::string username;
  std::string userId;
  std::string sessionId;
  std::string accessToken;
  std::string refreshToken;

  bool operator==(const AuthCredentials&) const = default;

  static void codingFields(auto& self, auto& field) {
    field("username", self.username);
    field("userId", self.userId);
    field("sessionId", self.sessionId);
    field("accessToken", self.accessToken);
    field("refreshToken", self.refreshToken);
  }
};

/// Who is signed in, going by the credentials last fetched or stored. Never blocks; safe from any thread.
class AuthKeychainHandle {
 public:
  virtual ~AuthKeychainHandle() = default;
  virtual std::optional<std::string> userId() const = 0;
  virtual std::optional<std::string> username() const = 0;
};

/// The session credentials in the keychain.
class AuthKeychain final : public AuthKeychainHandle {
 public:
  static std::shared_ptr<AuthKeychain> default_();

  std::optional<std::string> userId() const override { return user_.fetch(&User::id); }
  std::optional<std::string> username() const override { return user_.fetch(&User::name); }

  // These block on the keychain. They throw its `Error`, and then change nothing.
  std::optional<AuthCredentials> fetch();
  void store(const AuthCredentials& credentials);
  void clear();

 private:
  struct User {
    std::optional<std::string> id;
    std::optional<std::string> name;
  };

  void remember(const std::optional<AuthCredentials>& credentials);

  const KeychainActor keychain_;
  std::mutex accessMutex_;  // keeps `user_` in step with the keychain
  foundation::Atomic<User> user_;
};

struct AuthKeychainHandleDependencyKey {
  using Value = std::shared_ptr<AuthKeychainHandle>;
  static Value liveValue() { return AuthKeychain::default_(); }
};

}  // namespace tavoro::stores
