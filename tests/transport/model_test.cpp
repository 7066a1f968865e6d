/*
 * Tests the value types of the transport layer and the rules between them: how parameters become a
 * payload or a query, which URLs and pins are accepted, how credentials are archived, how errors
 * and answers turn into each other, when a request is tried again, and what a download is called.
 * Each test builds its own input in place and compares the result with an expected value, so the
 * tests share no state and can run in any order.
 */
#include <gmock/gmock.h>

#include "transport/api_response.h"
#include "transport/auth_errors.h"
#include "transport/download_file.h"
#include "transport/pinning.h"
#include "transport/request.h"
#include "transport/response.h"
#include "transport/session_request.h"
#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

TEST(Request, ChallengesReplaceThePayloadParameter) {
  Request request{.parameters = {{"Name", "a"}, {"Payload", "earlier"}},
                  .challengeProperties = ChallengeProperties{.productPrefix = "vpn"}};
  // Properties without challenges change nothing: even the caller's own `Payload` stays.
  EXPECT_EQ(request.calculatedParameters(), ordered_json(request.parameters));

  request.challengeProperties->challenges = {R"({"x":1})"_json, R"({"y":2})"_json};
  // A key is made of the product prefix, a fixed middle part and the position of the challenge,
  // counted from 0.
  const ordered_json payload = {{"vpn-ios-v4-challenge-0", {{"x", 1}}},
                                {"vpn-ios-v4-challenge-1", {{"y", 2}}}};
  EXPECT_EQ(request.calculatedParameters(), ordered_json({{"Name", "a"}, {"Payload", payload}}));

  // Null parameters count as none, so the payload stands alone.
  request.parameters = nullptr;
  EXPECT_EQ(request.calculatedParameters(), ordered_json({{"Payload", payload}}));
}

TEST(SessionRequest, PutsTheParametersOfAGetInItsQuery) {
  const auto urlWith = [](const std::string& url, const json& parameters) {
    return SessionRequest(HTTPMethod::get, url, parameters, 1s, RetryMode::background).request().url;
  };
  // Null is left out and `true` becomes 1. Reserved characters in names and values are escaped
  // byte by byte, so `é` becomes `%C3%A9`; a bare `&` or `=` would otherwise split the value.
  EXPECT_EQ(urlWith("https://a.example/p", R"({"A b":"x&y=é+","N":5,"None":null,"On":true})"_json),
            "https://a.example/p?A%20b=x%26y%3D%C3%A9%2B&N=5&On=1");
  // New parameters join an existing query and the fragment is dropped. An array repeats its name
  // with `[]`, an object puts its key between the brackets, and the brackets are escaped too.
  EXPECT_EQ(urlWith("https://a.example/p?k=v#end", R"({"ID":[1,2],"O":{"m":""}})"_json),
            "https://a.example/p?k=v&ID%5B%5D=1&ID%5B%5D=2&O%5Bm%5D=");
  EXPECT_EQ(urlWith("https://a.example/p", json::object()), "https://a.example/p");
  // A query needs names, so parameters that aren't an object are refused.
  EXPECT_THROW(urlWith("https://a.example/p", json::array({1})), Error);
}

TEST(Origin, IsWhereAnHTTPSURLReallyLeads) {
  // Scheme and host are compared without regard to case, and the dot that may end a full host name
  // is removed.
  EXPECT_EQ(Origin::of("HTTPS://API.Example.:443/x?y"), (Origin{"api.example", 443}));
  // What stands before `@` is user information. The request would go to the host after it, so that
  // is the origin.
  EXPECT_EQ(Origin::of("https://api.example@other.example:8443"), (Origin{"other.example", 8443}));
  for (const char* url : {"http://api.example", "file:///etc/passwd", "ftp://api.example"})
    EXPECT_EQ(Origin::of(url), failure(URLError::unsupportedURL)) << url;
  // Malformed even before the scheme matters: nothing at all, no scheme, no host, a line break
  // that would reach into the headers, and a port above 65535.
  for (const char* url :
       {"", "api.example/x", "https://", "https://a.example/x\r\nHost: b", "https://a.example:99999"})
    EXPECT_EQ(Origin::of(url), failure(URLError::badURL)) << url;
}

TEST(PinningValidator, PicksTheMostSpecificDomainAndRefusesBadEntries) {
  // 32 bytes in Base64 take 43 characters and one `=`. The `AAAA` among the faulty entries has the
  // length of only 3 bytes.
  const std::string pin = std::string(43, 'A') + "=";
  const PinningValidator validator({{"Tavoro.Example", true, {pin}}, {"api.tavoro.example", false, {pin}}});
  const auto entryFor = [&](std::string_view host) {
    const PinnedDomain* pinned = validator.find(host);
    return pinned != nullptr ? pinned->domain : "none";
  };
  EXPECT_EQ(entryFor("api.tavoro.example"), "api.tavoro.example");
  // The entry for `api.tavoro.example` doesn't cover subdomains, so the search goes on to the
  // parent, which does.
  EXPECT_EQ(entryFor("deep.api.tavoro.example"), "tavoro.example");
  // A subdomain must end at a dot; sharing the last letters isn't enough.
  EXPECT_EQ(entryFor("nottavoro.example"), "none");

  // No pins, a bad pin beside a good one, a wildcard, and a URL in place of a host. Each is tried
  // alone, so that one refusal can't hide another.
  const std::vector<PinnedDomain> faulty{{"a.example", false, {}},
                                         {"a.example", false, {pin, "AAAA"}},
                                         {"*.a.example", false, {pin}},
                                         {"https://a.example", false, {pin}}};
  for (const PinnedDomain& entry : faulty) EXPECT_THROW(PinningValidator({entry}), Error) << entry.domain;
}

TEST(AuthCredential, SurvivesItsArchiveAndItsValueForm) {
  const AuthCredential credential{"uid", "access", "refresh", "Zoë", "user", "second", true};
  EXPECT_EQ(AuthCredential::unarchive(credential.archive()), credential);
  EXPECT_EQ(AuthCredential::from(Credential::from(credential)), credential);
}

TEST(AuthCredential, ReadsTheFirstVersionOfItsArchiveAndNothingDamaged) {
  // Spells out the stored form of version 1. Archives written this way must stay readable, so
  // renaming a key in the code has to fail here.
  const json stored = R"({"type":"AuthCredential","version":1,"sessionID":"s","accessToken":"a",
      "refreshToken":"r","userName":"n","userID":"u","secondPassword":"p","isCredentialLess":false})"_json;
  const auto read = [](const std::string& text) { return AuthCredential::unarchive(platform::toData(text)); };
  EXPECT_EQ(read(stored.dump()), (AuthCredential{"s", "a", "r", "n", "u", "p", false}));

  // In a merge patch null removes a key, so the third case is a missing token. The others are an
  // unknown version, a foreign type and a number where text belongs.
  for (const json& damage : R"([{"version":2},{"type":"Other"},{"accessToken":null},{"userID":7}])"_json) {
    json damaged = stored;
    damaged.merge_patch(damage);
    EXPECT_FALSE(read(damaged.dump())) << damage;
  }
  // Empty input, JSON of the wrong kind, and an archive cut off after 40 characters.
  for (const std::string& text : {std::string(), std::string("[]"), stored.dump().substr(0, 40)})
    EXPECT_FALSE(read(text)) << text;
  EXPECT_FALSE(AuthCredential::unarchive(std::nullopt));
}

TEST(ResponseError, TravelsAsAnErrorUnderItsBestCode) {
  const json answer = R"({"Code":2001})"_json;
  ResponseError error{422, 2001, "Taken", errorWithResponse("Domain", 7, answer, "Underneath")};
  const Error carried = error;
  EXPECT_EQ(carried, Error(ResponseErrorDomains::withResponseCode, 2001));
  EXPECT_EQ(carried.localizedDescription(), "Taken");
  EXPECT_EQ(httpCode(carried), 422);
  // The 500 passed along doesn't replace the 422 that the error already carries.
  EXPECT_EQ(ResponseError::from(carried, 500), error);
  EXPECT_EQ(*carried.as<ResponseError>()->responseDictionary(), answer);

  // Takes the codes away one by one to show their order: the response code goes first, then the
  // HTTP status, and at last the underlying error with its own domain, code and text.
  error.responseCode.reset();
  EXPECT_EQ(Error(error), Error(ResponseErrorDomains::withStatusCode, 422));
  error.httpCode.reset();
  error.userFacingMessage.reset();
  EXPECT_EQ(Error(error), Error("Domain", 7));
  EXPECT_EQ(error.localizedDescription(), "Underneath");
}

TEST(AuthErrors, TakesCodeAndTextFromItsPayloadWhereItHasOne) {
  // With a payload, code and text come from it, 503 and `Busy`; a kind without one is described by
  // its name alone.
  const AuthErrors networking{.kind = AuthErrors::Kind::networkingError,
                              .originalError = ResponseError{.httpCode = 503, .userFacingMessage = "Busy"}};
  EXPECT_EQ(networking.codeInNetworking(), 503);
  EXPECT_EQ(networking.description(), "networkingError(Busy)");
  EXPECT_EQ(AuthErrors{AuthErrors::Kind::insufficientFIDO2Details}.description(), "insufficientFIDO2Details");
}

TEST(APIResponse, ReadsBackWhatItSerializesAndIgnoresWrongTypes) {
  // One of each kind of details, so that every alternative makes the round trip.
  const std::vector<APIResponseDetails> kinds{HumanVerificationDetails{"token", "Title", {"captcha"}},
                                              DeviceVerificationDetails{2, "payload"},
                                              MissingScopesDetails{{"password"}}, EmptyDetails{}};
  for (const APIResponseDetails& details : kinds) {
    const APIResponse response{9001, "Verify", details};
    EXPECT_EQ(APIResponse::from(response.serialized()), response);
  }
  // A field of the wrong type is read as absent. Text isn't a code, 1.5 isn't whole, and
  // 18446744073709551615 is 2^64 − 1, too large for a signed 64-bit integer.
  for (const json& answer :
       R"([{"Code":"1000","Error":5,"Details":[]},{"Code":1.5},{"Code":18446744073709551615}])"_json)
    EXPECT_EQ(APIResponse::from(answer), APIResponse{}) << answer;
  // Unlike `APIResponse`, this type needs more than a code: without the error text there is no
  // value.
  EXPECT_FALSE(ErrorResponse::from(R"({"Code":1000})"_json));
  EXPECT_EQ(ErrorResponse::from(R"({"Code":5,"Error":"e","ErrorDescription":"d"})"_json)->errorDescription,
            "d");
}

TEST(Response, IsAcceptedOnlyWithAPassingCodeAndASuccessfulParse) {
  const HTTPURLResponse http{.statusCode = 200};
  // Returns the error, or nothing when the answer is accepted. The object is filled in as a side
  // effect, also with the code of a refused answer.
  const auto parse = [&](Response& object, const char* body) {
    return parseNetworkCallResults(object, &http, Result<json>(std::in_place, json::parse(body)));
  };
  DeviceVerificationResponse object;
  EXPECT_EQ(parse(object, R"({"Code":2001,"Error":"No"})")->userFacingMessage, "No");
  EXPECT_EQ(object.responseCode, 2001);
  // The code passes, but the details that this response type needs are absent, so it is the parse
  // that fails.
  EXPECT_EQ(parse(object, R"({"Code":1000})")->underlyingError->domain(), parseErrorDomain);

  EXPECT_FALSE(parse(object, R"({"Code":1001,"Details":{"ChallengeType":1,"ChallengePayload":"p"}})"));
  EXPECT_EQ(object.parameters, (DeviceVerifyParameters{1, "p"}));
  EXPECT_EQ(object.httpCode, 200);

  const Error refused(ResponseErrorDomains::withResponseCode, 9001, "Verify");
  // A failed call without an HTTP response: the code comes from the error itself and is stored in
  // the object, and the status stays empty.
  EXPECT_EQ(parseNetworkCallResults(object, nullptr, failure(refused)),
            (ResponseError{std::nullopt, 9001, "Verify", refused}));
  EXPECT_EQ(object.responseCode, 9001);
}

TEST(RetryPolicy, WaitsForABusyServerOnlyInTheBackgroundAndWithinReason) {
  // An empty result means that the request isn't tried again.
  const auto delay = [](RetryMode mode, HTTPMethod method, int status, const char* retryAfter) {
    return TavoroRetryPolicy{mode}.delayAfter(
        {.statusCode = status, .headers = {{"Retry-After", retryAfter}}}, method, 0);
  };
  EXPECT_EQ(delay(RetryMode::background, HTTPMethod::get, 429, "7"), 7s);
  // A `Retry-After` that can't be read as a number falls back to a short default delay.
  EXPECT_EQ(delay(RetryMode::background, HTTPMethod::put, 503, "soon"), 500ms);
  // An hour is longer than the policy will wait, so it gives up instead of coming back early.
  EXPECT_FALSE(delay(RetryMode::background, HTTPMethod::get, 429, "3600"));
  EXPECT_FALSE(delay(RetryMode::background, HTTPMethod::get, 404, ""));
  // A POST isn't repeated, since the server may already have acted on it; the GET and PUT above
  // may be sent twice without harm.
  EXPECT_FALSE(delay(RetryMode::background, HTTPMethod::post, 503, ""));
  EXPECT_FALSE(delay(RetryMode::userInitiated, HTTPMethod::get, 503, ""));
}

TEST(SuggestedFileName, IsAlwaysAVisibleFileInsideTheFolder) {
  // The header's name goes before the last part of the path, and a semicolon inside quotes belongs
  // to it. Folders are cut off at either kind of slash, as are leading dots and dashes and control
  // characters. A name with nothing left, such as `..`, gives way to the path, whose escapes are
  // decoded before it is split, and then to `download`. In the last row `é` takes two bytes,
  // making 241; the cut removes it whole instead of leaving half a character.
  const struct {
    std::string disposition, path, name;
  } cases[]{
      {"", "/files/my%20list.txt?v=1", "my list.txt"},
      {R"(attachment; filename="a;b.txt"; size=1)", "/x", "a;b.txt"},
      {"attachment; filename=../../.bashrc", "/x", "bashrc"},
      {"attachment; filename=C:\\a\\-r\x1b.txt", "/x", "r.txt"},
      {"attachment; filename=..", "/a%2F..%2Fb", "b"},
      {"", "/", "download"},
      {"filename=" + std::string(239, 'a') + "é", "/x", std::string(239, 'a')},
  };
  for (const auto& [disposition, path, name] : cases) {
    EXPECT_EQ(suggestedFileName(
                  {.url = "https://a.example" + path, .headers = {{"Content-Disposition", disposition}}}),
              name);
  }
}

}  // namespace
}  // namespace tavoro::transport
