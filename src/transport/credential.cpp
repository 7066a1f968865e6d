#include "transport/credential.h"

#include <array>

#include <nlohmann/json.hpp>

#include "platform/coding/json_text.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;

constexpr std::string_view archiveType = "AuthCredential";
constexpr int archiveVersion = 1;

constexpr std::array<std::pair<const char*, std::string AuthCredential::*>, 6> archivedTexts{{
    {"sessionID", &AuthCredential::sessionID},
    {"accessToken", &AuthCredential::accessToken},
    {"refreshToken", &AuthCredential::refreshToken},
    {"userName", &AuthCredential::userName},
    {"userID", &AuthCredential::userID},
    {"secondPassword", &AuthCredential::secondPassword},
}};

}  // namespace

Credential Credential::from(const AuthCredential& stored) {
  return {.UID = stored.sessionID,
          .accessToken = stored.accessToken,
          .refreshToken = stored.refreshToken,
          .userName = stored.userName,
          .userID = stored.userID,
          .secondPassword = stored.secondPassword,
          .isCredentialLess = stored.isCredentialLess};
}

AuthCredential AuthCredential::from(const Credential& credential) {
  return {.sessionID = credential.UID,
          .accessToken = credential.accessToken,
          .refreshToken = credential.refreshToken,
          .userName = credential.userName,
          .userID = credential.userID,
          .secondPassword = credential.secondPassword,
          .isCredentialLess = credential.isCredentialLess};
}

platform::Data AuthCredential::archive() const {
  json archive{{"type", archiveType}, {"version", archiveVersion}, {"isCredentialLess", isCredentialLess}};
  for (const auto& [key, field] : archivedTexts) archive[key] = this->*field;
  return platform::toData(platform::dumpJSON(archive));
}

std::optional<AuthCredential> AuthCredential::unarchive(const std::optional<platform::Data>& data) {
  if (!data) return std::nullopt;
  try {
    const json archive = platform::parseJSON(*data);
    if (archive.at("type") != json(archiveType) || archive.at("version") != archiveVersion)
      return std::nullopt;
    AuthCredential credential{.isCredentialLess = archive.at("isCredentialLess").get<bool>()};
    for (const auto& [key, field] : archivedTexts) archive.at(key).get_to(credential.*field);
    return credential;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tavoro::transport
