#include <limits>

#include <gmock/gmock.h>

#include "api/errors.h"
#include "api/routes/auth_info.h"
#include "api/routes/session_routes.h"
#include "api/routes/settings_route.h"
#include "foundation/decapitalising_decoder.h"
#include "platform/bundle/bundle.h"
#include "platform/coding/coding.h"

namespace tavoro::api {
namespace {

using nlohmann::json;
using transport::AuthErrors;
using transport::ResponseError;

template <class T>
T decode(const json& answer) {
  return foundation::decapitalisingFirstLetter().decodeValue<T>(answer);
}

json without(json object, const char* key) {
  object.erase(key);
  return object;
}

TEST(Routes, AForkIsPushedPulledAndInitiated) {
  using Fork = ForkSessionRequest;
  const Fork push(Fork::PushFork{.clientId = "tv", .independent = true, .userCode = "AB"});
  EXPECT_EQ(push.method, transport::HTTPMethod::post);
  EXPECT_EQ(push.parameters.dump(), R"({"ChildClientID":"tv","Independent":1,"UserCode":"AB"})");
  EXPECT_EQ(Fork(Fork::PushFork{.payload = ""}).parameters.at("Payload"), "");
  EXPECT_EQ(Fork(Fork::InitiateFork()).path, "/auth/v4/sessions/forks");
  EXPECT_EQ(Fork(Fork::PullFork{"a/b#%"}).path, "/auth/v4/sessions/forks/a%2Fb%23%25");
  for (const char* selector : {"", ".", ".."})
    EXPECT_THROW(Fork(Fork::PullFork{selector}), Error) << selector;
}

TEST(Routes, ANewSessionIsWrittenInTheOrderOfItsFields) {
  SessionsRequestResponse session;
  session.accessToken = "a";
  session.refreshToken = "r";
  session.tokenType = "Bearer";
  session.scopes = {"vpn", "full"};
  session.UID = "u";
  const std::string text = platform::JSONEncoder().encodeText(session);
  EXPECT_EQ(
      text,
      R"({"accessToken":"a","refreshToken":"r","tokenType":"Bearer","scopes":["vpn","full"],"UID":"u"})");
  EXPECT_EQ(platform::JSONDecoder().decode<SessionsRequestResponse>(text).scopes, session.scopes);
}

TEST(Routes, APulledForkNeedsAllButItsPayload) {
  const json answer = json::parse(R"({"Code": 1000, "UID": "u", "RefreshToken": "r", "AccessToken": "a",
      "ExpiresIn": 60, "TokenType": "Bearer", "Scope": "vpn", "Scopes": ["vpn"], "UserID": "ann"})");
  const auto pulled = decode<ForkSessionPullResponse>(answer);
  EXPECT_EQ(pulled.UID + pulled.refreshToken + pulled.accessToken + pulled.userID, "uraann");
  EXPECT_EQ(pulled.payload, std::nullopt);
  for (const auto& member : answer.items()) {
    EXPECT_THROW(decode<ForkSessionPullResponse>(without(answer, member.key().c_str())), Error)
        << member.key();
  }
}

TEST(Routes, SettingsHoldThePasswordModeAndTheSecondFactor) {
  json answer = json::parse(R"({"Code": 1000, "UserSettings": {"Password": {"Mode": 2}, "2FA": {"Enabled": 2,
      "RegisteredKeys": [{"AttestationFormat": "packed", "CredentialID": [1, 255], "Name": "Desk"}]}}})");
  EXPECT_EQ(decode<SettingsResponse>(answer).userSettings,
            (UserSettings{{UserSettings::Password::PasswordMode::loginAndSecondPassword},
                          {EnabledMechanism::webAuthn, {{"packed", {1, 255}, "Desk"}}}}));
  answer["UserSettings"]["Password"]["Mode"] = 3;
  EXPECT_THROW(decode<SettingsResponse>(answer), Error);
  EXPECT_EQ(platform::JSONEncoder().encodeText(UserSettings::default_()),
            R"({"_2FA":{"enabled":0,"registeredKeys":[]},"password":{"mode":1}})");
}

TEST(Routes, AuthInfoKeepsItsSecondFactorHoweverItIsRead) {
  json answer = json::parse(R"({"Modulus": "m", "ServerEphemeral": "e", "Version": 4, "Salt": "s",
      "SRPSession": "x", "2FA": {"Enabled": 3, "FIDO2": {"RegisteredKeys": [], "AuthenticationOptions": {
        "publicKey": {"timeout": 60, "challenge": [7], "userVerification": "discouraged", "rpId": "tavoro.example",
                      "allowCredentials": [{"id": [1, 2], "type": "public-key"}]}}}}})");
  for (const AuthInfoResponse& info : {AuthInfoResponse::from(answer), decode<AuthInfoResponse>(answer)}) {
    EXPECT_EQ(info.modulus + info.serverEphemeral + info.salt + info.srpSession, "mesx");
    EXPECT_EQ(info._2FA.value().enabled, EnabledMechanism::both);
    EXPECT_THAT(info._2FA->FIDO2.value().authenticationOptions.value().allowedCredentialIds(),
                testing::ElementsAre(platform::Data{1, 2}));
  }

  AuthInfoResponse info = AuthInfoResponse::from(answer);
  answer["2FA"]["Enabled"] = "3";
  EXPECT_TRUE(info.ParseResponse(answer));
  EXPECT_FALSE(info._2FA);
  answer.update({{"Modulus", "other"}, {"Version", "4"}});
  EXPECT_FALSE(info.ParseResponse(answer));
  EXPECT_EQ(info.modulus, "m");
  EXPECT_THAT([] { AuthInfoResponse::from(nullptr); },
              testing::Throws<Error>(testing::Eq(Error(AuthErrors{AuthErrors::Kind::switchToSSOError}))));
}

TEST(Routes, ADefaultResponseWritesAMissingCodeAsNull) {
  EXPECT_EQ(decode<DefaultResponse>({{"Code", 1000}}).responseCode, 1000);
  EXPECT_EQ(platform::JSONEncoder().encodeText(decode<DefaultResponse>(json::object())), R"({"code":null})");
}

TEST(Errors, BecomeAuthErrorsByTheirCode) {
  using enum AuthErrors::Kind;
  const std::vector<std::tuple<ResponseError, AuthErrors::Kind, std::string>> cases{
      {{.underlyingError = tavoroCourierError(111222333, "blocked")}, apiMightBeBlocked, ""},
      {{.responseCode = 5098}, externalAccountsNotSupported, "Update required"},
      {{.responseCode = 5099}, externalAccountsNotSupported, "Tavoro address required"},
      {{.responseCode = 8100}, switchToSSOError, ""},
      {{.responseCode = 8101}, switchToSRPError, ""},
      {{.responseCode = 5003}, networkingError, ""},
      {{.httpCode = 8100}, networkingError, ""},
  };
  for (const auto& [error, kind, title] : cases) {
    EXPECT_EQ(authErrorsFrom(error).kind, kind) << error.bestShotAtReasonableErrorCode();
    EXPECT_EQ(authErrorsFrom(error).title, title);
  }
}

TEST(Errors, ThatCarryAResponseAreNoInternetErrors) {
  const Error::UserInfo answered{
      {std::string(transport::httpClientResponseUserInfoKey), transport::HTTPURLResponse{.statusCode = 502}}};
  EXPECT_TRUE(isInternetError(Error("any", -1001)));
  EXPECT_FALSE(isInternetError(Error("any", -1005)));
  EXPECT_FALSE(isInternetError(Error("any", -1009, "", answered)));
  EXPECT_EQ(getCode(Error("any", 42, "", answered)), 42);
  EXPECT_EQ(getCode(Error("any", std::numeric_limits<std::int64_t>::max(), "", answered)), 502);
}

TEST(Errors, AreInTheApplicationsDomain) {
  EXPECT_EQ(tavoroCourierError(1, "text").domain(), "tavorocourier");
  const auto bundle = platform::overrideDependency<platform::MainBundleKey>(
      {"/", std::nullopt, json{{"CFBundleIdentifier", "example.app"}}});
  EXPECT_EQ(tavoroCourierErrorDomain("APIService"), "example.app.APIService");
  EXPECT_EQ(badResponse(), Error("APIService", 4));
}

}  // namespace
}  // namespace tavoro::api
