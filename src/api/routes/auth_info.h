#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/routes/second_factor.h"
#include "platform/coding/coding_fwd.h"
#include "platform/coding/raw_value.h"
#include "transport/response.h"

namespace tavoro::api {

/// What a password login starts from: the account's SRP parameters and its second factor.
struct AuthInfoResponse : transport::Response {
  struct TwoFA {
    /// Nothing for a dictionary that does not decode.
    static std::optional<TwoFA> from(const nlohmann::json& dictionary);

    static void codingFields(auto& self, auto& field) {
      field("enabled", self.enabled);
      field("FIDO2", self.FIDO2);
    }

    EnabledMechanism enabled;
    std::optional<Fido2> FIDO2;
  };

  /// Throws `switchToSSOError` without the SRP parameters: such an account signs in by single sign-on.
  static AuthInfoResponse from(const nlohmann::json& dictionary);

  /// Changes nothing without the SRP parameters. A second factor that can't be read counts as none.
  bool ParseResponse(const nlohmann::json& response) override;

  static void codingFields(auto& self, auto& field) {
    field("modulus", self.modulus);
    field("serverEphemeral", self.serverEphemeral);
    field("version", self.version);
    field("salt", self.salt);
    field("SRPSession", self.srpSession);
    field("_2FA", self._2FA);
  }

  std::string modulus;
  std::string serverEphemeral;
  std::int64_t version = 0;
  std::string salt;
  std::string srpSession;
  std::optional<TwoFA> _2FA;
};

/// The client's side of one SRP exchange.
struct SRPClientInfo {
  platform::Data clientEphemeral;
  platform::Data clientProof;
  platform::Data expectedServerProof;
};

/// An answer of which only the code matters.
struct DefaultResponse : transport::Response {
  static DefaultResponse decode(const platform::Decoder& decoder);
  void encode(const platform::Encoder& encoder) const;
};

/// How the user means to log in.
enum class Intent { tavoro, auto_, sso };

constexpr auto rawValues(Intent) {
  return platform::rawTexts<Intent>(
      {{Intent::tavoro, "Tavoro"}, {Intent::auto_, "Auto"}, {Intent::sso, "SSO"}});
}

}  // namespace tavoro::api
