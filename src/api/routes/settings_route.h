#pragma once

#include <cstdint>
#include <vector>

#include "api/routes/second_factor.h"
#include "platform/coding/raw_value.h"
#include "transport/request.h"

namespace tavoro::api {

/// Reads the account's core settings.
struct SettingsEndpoint : transport::Request {
  SettingsEndpoint() : Request{.path = "/core/v4/settings"} {}
};

struct UserSettings {
  struct Password {
    enum class PasswordMode { singlePassword = 1, loginAndSecondPassword = 2 };

    static void codingFields(auto& self, auto& field) { field("mode", self.mode); }
    bool operator==(const Password&) const = default;

    PasswordMode mode = PasswordMode::singlePassword;
  };

  struct TwoFA {
    static void codingFields(auto& self, auto& field) {
      field("enabled", self.enabled);
      field("registeredKeys", self.registeredKeys);
    }
    bool operator==(const TwoFA&) const = default;

    EnabledMechanism enabled;
    std::vector<RegisteredKey> registeredKeys;
  };

  /// One password and no second factor.
  static UserSettings default_() { return {}; }

  static void codingFields(auto& self, auto& field) {
    field("password", self.password);
    field("_2FA", self._2FA);
  }
  bool operator==(const UserSettings&) const = default;

  Password password;
  TwoFA _2FA;
};

constexpr auto rawValues(UserSettings::Password::PasswordMode) {
  using enum UserSettings::Password::PasswordMode;
  return platform::rawIntegers({singlePassword, loginAndSecondPassword});
}

struct SettingsResponse {
  static void codingFields(auto& self, auto& field) {
    field("code", self.code);
    field("userSettings", self.userSettings);
  }

  std::int64_t code = 0;
  UserSettings userSettings;
};

}  // namespace tavoro::api
