/*
 * Checks how the service gets, refreshes and replaces its session when a call is answered with
 * 401, and what the credential store and the logging delegate hear of it. Tests script the answers
 * per path, run calls, then compare the server's traffic, in order, with the store's events and
 * the log's lines. Many expectations count requests exactly, so a repeated or skipped attempt
 * fails them. A test may rescript a path midway, while the traffic, events and lines keep
 * accumulating from its start.
 */
#include <fmt/format.h>

#include "api/service_fixture.h"
#include "telemetry/observability_env.h"

namespace tavoro::api {
namespace {

using testing::Each;

const test::Answer expired = coded(401, 401);

/// Records what the logging delegate hears and, in its place among that, each counted failure.
struct RefreshLog : APIServiceLoggingDelegate, telemetry::ObservabilityService {
  void tokenRefreshStarted(const std::string& sessionUID, APISessionTypeForLogging type) override {
    lines(sessionUID + " " + std::string(rawValue(type)));
  }
  void tokenRefreshSucceeded(const std::string&, APISessionTypeForLogging,
                             APIServiceAccessTokenRefreshSuccessReasonForLogging reason) override {
    lines(std::string(rawValue(reason)));
  }
  void tokenRefreshFailed(const std::string&, APISessionTypeForLogging,
                          const APIServiceAccessTokenRefreshErrorForLogging& error) override {
    lines(error.errorDescription());
  }
  void report(const telemetry::ObservabilityEvent& event) override {
    lines("counted " + event.data.labels.at("authState"));
  }

  // Delegate calls and counted failures go into one recorder, so a test can check their order
  // relative to each other.
  test::Recorder<std::string> lines;
};

struct Sessions : ServiceTest {
  Sessions() {
    service->setLoggingDelegate(log);
    telemetry::ObservabilityEnv::current().setObservabilityService(log);
  }
  // The observability environment outlives the fixture, so the log is taken out again before the
  // next test runs.
  ~Sessions() override { telemetry::ObservabilityEnv::current().setObservabilityService(nullptr); }

  // The stored credential stays in the store; just the service's link to it is cut, and the next
  // call goes out without a token.
  void dropSession() { service->setSessionUID(""); }
  Result<SessionAcquiringResult> acquire() { return test::run(service->acquireSessionIfNeeded()); }

  const std::shared_ptr<RefreshLog> log = std::make_shared<RefreshLog>();
  // Has the same UID and tokens as `user` but no names, which is what makes the service treat it
  // as a session without a user.
  const AuthCredential guest{"uid", "old", "refresh-old"};
};

TEST_F(Sessions, A401WithoutOneAcquiresOneAndSendsTheCallOnceMore) {
  dropSession();
  service->setChallengeParametersProvider({.prefix = "vpn", .provideParametersForSessionFetching = [] {
                                             return std::vector<json>(1, {{"k", 1}});
                                           }});
  on("/a", {expired});
  on(sessionsPath, {tokens("new")});

  // The script repeats its 401, so the second attempt fails too. That failure is reported, and no
  // third attempt follows.
  EXPECT_EQ(call({.path = "/a", .headers = {{"x-mine", "kept"}}}).error().code(), 401);
  EXPECT_THAT(traffic(), ElementsAre("/a -", sessionsPath + " -", "/a Bearer new"));
  EXPECT_EQ(traffic("x-mine").back(), "/a kept");
  EXPECT_EQ(server.requests().at(1).body, R"({"Payload":{"vpn-ios-v4-challenge-0":{"k":1}}})");
  EXPECT_EQ(service->sessionUID(), "uid-new");
  EXPECT_EQ(test::run(service->fetchAuthCredentials()),
            AuthCredentialFetchingResult(Found{{"uid-new", "new", "refresh-new"}}));
}

TEST_F(Sessions, CarryTheirChallengesInListOrder) {
  // Twelve is enough to tell list order from alphabetical order, in which the key ending in 10
  // would come before the one ending in 2.
  constexpr int challengeCount = 12;
  dropSession();
  service->setChallengeParametersProvider({.prefix = "vpn", .provideParametersForSessionFetching = [] {
                                             std::vector<json> challenges(challengeCount);
                                             for (int index = 0; index < challengeCount; ++index)
                                               challenges[index] = {{"k", index}};
                                             return challenges;
                                           }});
  on(sessionsPath, {tokens("new")});
  ASSERT_TRUE(acquire());

  std::string payload;
  // The expected text is built by hand because a default `json` object sorts its keys and would
  // hide the order. Doubled braces are literal ones for the formatter.
  for (int index = 0; index < challengeCount; ++index)
    payload += fmt::format(R"({}"vpn-ios-v4-challenge-{}":{{"k":{}}})", index == 0 ? "" : ",", index, index);
  EXPECT_EQ(server.requests().at(0).body, R"({"Payload":{)" + payload + "}}");
}

TEST_F(Sessions, A401RefreshesTheTokenAndSendsTheCallOnceMore) {
  on("/a", {expired, {}});
  on(refreshPath, {tokens("new")});

  // Unlike the repeat after acquiring a session, the repeat after a refresh does not carry the
  // call's own headers.
  EXPECT_TRUE(call({.path = "/a", .headers = {{"x-mine", "dropped"}}}));
  EXPECT_THAT(traffic(), ElementsAre("/a Bearer old", refreshPath + " Bearer old", "/a Bearer new"));
  EXPECT_EQ(traffic("x-mine").back(), "/a -");
  EXPECT_EQ(json::parse(server.requests().at(1).body).at("RefreshToken"), "refresh-old");
  // The refresh answer names no user, so the names and the other fields must be carried over from
  // the old credential.
  EXPECT_EQ(store->storedCredential("uid"),
            (AuthCredential{"uid", "new", "refresh-new", "Ann", "ann", "second", true}));
  EXPECT_THAT(log->lines.values(), ElementsAre("uid authenticated", "accessTokenRefreshed"));

  // A 401 after a refresh is final: call, refresh and repeat bring the count from 3 to 6. With
  // `authRetry` off a single request is added, making 7.
  on("/a", {expired});
  EXPECT_EQ(codeOf("/a"), 401);
  EXPECT_EQ(server.requests().size(), 6);
  EXPECT_EQ(call({.path = "/a", .authRetry = false}).error().code(), 401);
  EXPECT_EQ(server.requests().size(), 7);
}

TEST_F(Sessions, AHundred401sShareOneRefreshAndThenOneNewSession) {
  // This handler answers by token and not by turn, because a hundred concurrent calls arrive in no
  // fixed order.
  server.handle([](const test::ReceivedRequest& request) {
    if (request.path == refreshPath || request.path == sessionsPath) return tokens("new");
    return request.header("Authorization") == "Bearer new" ? test::Answer() : expired;
  });
  const auto hundredCalls = [&](const std::optional<AuthCredential>& own) {
    const Codes codes;
    for (int i = 0; i < 100; ++i) start("/a", codes, own);
    EXPECT_THAT(codes.waitFor(100), Each(1000));
  };
  // Passing the credential explicitly makes all hundred calls send the old token, even those
  // started after the refresh has finished. One of them refreshes and the other 99 find the fresh
  // token, which gives the exact count below.
  hundredCalls(user);
  dropSession();
  hundredCalls(std::nullopt);
  EXPECT_THAT(store->events.values(), ElementsAre("refreshed uid", "new uid-new"));
  // One request is the refresh of the first round and the other is the new session of the second.
  EXPECT_THAT(traffic(), testing::Contains(testing::StartsWith("/auth")).Times(2));
  EXPECT_THAT(log->lines.values(), testing::Contains("freshAccessTokenAlreadyAvailable").Times(99));
}

TEST_F(Sessions, ARejectedRefreshLogsAUserOut) {
  on("/a", {expired});
  on(refreshPath, {coded(400, 10013)});
  // The caller sees the refresh's failure with status 400, not the 401 that set it off.
  EXPECT_EQ(call({.path = "/a"}).error().localizedDescription(), "The server answered with status 400");
  EXPECT_THAT(store->events.values(), ElementsAre("logged out uid"));
  EXPECT_THAT(log->lines.values(),
              ElementsAre("uid authenticated", ".refreshFailedWithLogout", "counted authenticated"));
}

TEST_F(Sessions, ARejectedSessionWithoutAUserIsReplacedUnlessSuchAreUnsupported) {
  store->put(guest);
  on(refreshPath, {coded(422, 10013)});
  // With `true` as the second argument the rejected guest ends in a logout, and no new session is
  // requested.
  EXPECT_TRUE(std::holds_alternative<Logout>(test::run(service->refreshAuthCredential(guest, true))));

  // Signs the guest in again after that logout. The same rejection, met this time through a call,
  // ends the session, fetches a new one and repeats the call with its token.
  store->put(guest);
  on("/a", {expired, {}});
  on(sessionsPath, {tokens("new")});
  EXPECT_EQ(codeOf("/a"), 1000);
  EXPECT_EQ(traffic().back(), "/a Bearer new");
  EXPECT_THAT(store->events.values(), ElementsAre("logged out uid", "ended uid", "new uid-new"));
  EXPECT_THAT(log->lines.values(),
              ElementsAre("uid unauthenticated", ".legacyRefreshFailedWithLogout", "uid unauthenticated",
                          ".unauthSessionInvalidatedAndRefetched"));
}

TEST_F(Sessions, A401InsideCredentialWorkFailsTheCallAndFreesTheNextOne) {
  // With a 401 on the credential routes as well, a service that treated those like ordinary calls
  // would start a refresh inside a refresh and never finish.
  for (const auto& path : {std::string("/a"), refreshPath, sessionsPath}) on(path, {expired});
  EXPECT_EQ(codeOf("/a"), 401);
  EXPECT_THAT(log->lines.values(), ElementsAre("uid authenticated", ".refreshFailedWithAuthError: text 401",
                                               "counted authenticated"));
  dropSession();
  EXPECT_EQ(codeOf("/a"), 401);
  EXPECT_EQ(codeOf("/b"), 1000);
  // Two requests for the call and its refresh, two for the call and its session attempt, and one
  // for "/b", which shows that the failed work no longer blocks others.
  EXPECT_EQ(server.requests().size(), 5);
  EXPECT_THAT(store->events.values(), IsEmpty());
}

TEST_F(Sessions, OneUsersCallIsNeverSentAgainAsAnother) {
  on("/a", {expired, {}});
  const AuthCredential bob{"bob-uid", "bob-token", "", "Bob", "bob"};
  // Bob's credential does not belong to the service's session. The call therefore fails after its
  // first request instead of being repeated with Ann's token.
  EXPECT_EQ(call({.path = "/a", .customAuthCredential = bob}).error().localizedDescription(),
            "Refreshing credentials failed");
  EXPECT_THAT(traffic(), ElementsAre("/a Bearer bob-token"));
}

TEST_F(Sessions, ALoginDuringARefreshIsNeitherEndedNorUndoneByIt) {
  on("/a", {expired});
  for (const test::Answer& outcome : {tokens("new"), coded(422, 10013)}) {
    service->setSessionUID("uid");
    // The hold has to be in place before the call starts, or the refresh could be answered before
    // the login below happens.
    const auto refresh = hold(refreshPath);
    const Codes codes = start("/a");
    const auto respond = refresh.waitForFirst();
    // The session changes while the refresh is still unanswered. Whether it then succeeds or is
    // rejected, its result applies to "uid" and must leave "login" as the current session.
    service->setSessionUID("login");
    respond(outcome);
    codes.waitFor(1);
    EXPECT_EQ(service->sessionUID(), "login");
  }
  EXPECT_THAT(store->events.values(), ElementsAre("refreshed uid", "logged out uid"));
}

TEST_F(Sessions, AreAcquiredOnceAndBeforeTheCallsThatFollow) {
  dropSession();
  on(sessionsPath, {tokens("new")});
  const test::Recorder<Result<SessionAcquiringResult>> results;
  service->acquireSessionIfNeeded(results);
  service->acquireSessionIfNeeded(results);
  // Started without waiting for either acquisition, yet it must be sent after them and with the
  // new token.
  EXPECT_EQ(codeOf("/a"), 1000);

  const auto both = results.waitFor(2);
  // One request created the session and the other found it present, but both report the same
  // credential.
  EXPECT_EQ(std::ranges::count_if(
                both, [](const auto& each) { return std::holds_alternative<SessionAlreadyPresent>(*each); }),
            1);
  EXPECT_EQ(authCredential(*both[0]), authCredential(*both[1]));
  EXPECT_THAT(traffic(), ElementsAre(sessionsPath + " -", "/a Bearer new"));
}

TEST_F(Sessions, AcquiringFailsOnlyWhenNoServerAnswers) {
  dropSession();
  on(sessionsPath, {coded(422, 2001), test::Answer::truncated()});
  // A rejection by the server counts as a completed attempt without a credential, whereas the
  // truncated answer that follows is an error.
  EXPECT_EQ(authCredential(acquire().value()), std::nullopt);
  EXPECT_EQ(acquire().error().code(), -1005);

  // Dropping the fixture's pointer takes the delegate away from the service. Acquiring then sends
  // nothing, so the third request counted below is the one for "/a".
  store.reset();
  EXPECT_EQ(authCredential(acquire().value()), std::nullopt);
  on("/a", {expired});
  EXPECT_EQ(call({.path = "/a"}).error().localizedDescription(), "AuthDelegate is required");
  EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(Sessions, WithoutAnAccountAreHandedOutAndNotStored) {
  const std::string path = "/auth/v4/credentialless";
  dropSession();
  on(sessionsPath, {coded(422, 2001), tokens("new")});
  on(path, {coded(422, 10200), tokens("own", {{"UserID", "u"}, {"LocalID", 1}, {"EventID", "e"}})});
  const auto fetch = [&] { return test::run(service->fetchCredentialForCredentialLessSession()); };

  // The first fetch fails while acquiring a session and never reaches `path`. The second gets the
  // session and uses up the 10200 answer, and the third reuses that session and receives the
  // credential.
  EXPECT_EQ(fetch().error(), ResponseError());
  EXPECT_EQ(fetch().error().responseCode, 10200);
  EXPECT_EQ(fetch().value(), (Credential{.UID = "uid-own",
                                         .accessToken = "own",
                                         .refreshToken = "refresh-own",
                                         .userID = "u",
                                         .scopes = {"vpn"},
                                         .isCredentialLess = true}));
  EXPECT_EQ(traffic().back(), path + " Bearer new");
  EXPECT_EQ(service->sessionUID(), "uid-new");
  // The store hears of the session that carried the request, but not of the credential handed out.
  EXPECT_THAT(store->events.values(), ElementsAre("new uid-new"));
}

TEST_F(Sessions, RefreshedByHandKeepAllButTheirTokensAndAreNotStored) {
  on(refreshPath, {tokens("new")});
  const test::Recorder<ResponseResult<Credential>> results;
  service->refreshCredential(Credential::from(user), results);
  EXPECT_EQ(AuthCredential::from(results.waitForFirst().value()),
            (AuthCredential{"uid", "new", "refresh-new", "Ann", "ann", "second", true}));
  // The caller gets the new tokens and has to keep them, since the store still holds the old ones.
  EXPECT_EQ(store->storedCredential("uid"), user);
}

}  // namespace
}  // namespace tavoro::api
