#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/data.h"

namespace tavoro::api {

/// A set of second-factor mechanisms.
struct EnabledMechanism {
  static const EnabledMechanism off, totp, webAuthn, both;

  constexpr bool contains(EnabledMechanism other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  bool operator==(const EnabledMechanism&) const = default;

  std::int64_t rawValue = 0;
};

inline constexpr EnabledMechanism EnabledMechanism::off{0};
inline constexpr EnabledMechanism EnabledMechanism::totp{1};
inline constexpr EnabledMechanism EnabledMechanism::webAuthn{2};
inline constexpr EnabledMechanism EnabledMechanism::both{3};

/// A security key of the account.
struct RegisteredKey {
  /// "Key <number>", with a random identifier.
  static RegisteredKey placeholder(std::int64_t number);

  static void codingFields(auto& self, auto& field) {
    field("attestationFormat", self.attestationFormat);
    field("credentialID", self.credentialID);
    field("name", self.name);
  }

  const platform::Data& id() const { return credentialID; }
  bool operator==(const RegisteredKey&) const = default;

  std::string attestationFormat;
  platform::Data credentialID;
  std::string name;
};

struct AllowedCredential {
  static void codingFields(auto& self, auto& field) {
    field("id", self.id);
    field("type", self.type);
  }

  platform::Data id;
  std::string type;
};

/// WebAuthn's request options.
struct PublicKey {
  static void codingFields(auto& self, auto& field) {
    field("timeout", self.timeout);
    field("challenge", self.challenge);
    field("userVerification", self.userVerification);
    field("rpId", self.rpId);
    field("allowCredentials", self.allowCredentials);
  }

  std::int64_t timeout = 0;
  platform::Data challenge;
  std::string userVerification;
  std::string rpId;
  std::vector<AllowedCredential> allowCredentials;
};

struct AuthenticationOptions {
  static void codingFields(auto& self, auto& field) { field("publicKey", self.publicKey); }

  const platform::Data& challenge() const { return publicKey.challenge; }
  const std::string& relyingPartyIdentifier() const { return publicKey.rpId; }
  std::vector<platform::Data> allowedCredentialIds() const;

  PublicKey publicKey;
};

struct Fido2 {
  static void codingFields(auto& self, auto& field) {
    field("authenticationOptions", self.authenticationOptions);
    field("registeredKeys", self.registeredKeys);
  }

  std::optional<AuthenticationOptions> authenticationOptions;
  std::vector<RegisteredKey> registeredKeys;
};

}  // namespace tavoro::api
