/*
 * Exercises the demands a server can put in a call's way: proof of a human, a device challenge, a
 * missing scope and a forced upgrade. `Screens` plays the user interface: it records what was
 * shown and either answers at once or keeps the completion for the test to run later. A met demand
 * sends the call again, otherwise it becomes the call's failure. Since demands can arrive on
 * several calls at once, tests hold answers or count demands to fix the order before they report
 * an outcome.
 */
#include "api/service_fixture.h"
#include "platform/runtime/main_queue.h"

namespace tavoro::api {
namespace {

// Dated so that reading it updates the server time, which is what `waitForHumanDemands` counts.
// The other demands carry no date and do not disturb the count.
const test::Answer humanDemand =
    dated(coded(422, 9001, {{"HumanVerificationToken", "start"}, {"HumanVerificationMethods", {"captcha"}}}));
const test::Answer deviceDemand = coded(422, 9002, {{"ChallengeType", 1}, {"ChallengePayload", "puzzle"}});
const test::Answer scopeDemand = coded(403, 9101);
// Has no outcome handler, so nobody is told whether the header was accepted.
const Verification proof{.header = {{"x-proof", "1"}}};

struct Screens : HumanVerifyDelegate, MissingScopesDelegate, transport::ForceUpgradeDelegate {
  using Report = std::function<void(HumanVerifyFinishReason)>;

  void requestHumanVerification(const transport::HumanVerifyParameters& parameters,
                                const std::optional<platform::URL>& callURL, Report completion) override {
    show(parameters.startToken.value() + " " + callURL->absoluteString());
    reports.push_back(std::move(completion));
  }

  std::optional<std::string> solveDeviceChallenge(
      const transport::DeviceVerifyParameters& parameters) override {
    show(parameters.challengePayload);
    return solution;
  }

  void requestScopeUnlock(const std::string& username, const QXResponseHandlerData& context,
                          std::function<void(MissingScopesFinishReason)> completion) override {
    show(username + " " + context.path);
    // Stored before it is run, so a test that clears `scopeOutcome` can leave the prompt open and
    // finish it through `unlock`.
    unlock = std::move(completion);
    if (scopeOutcome) unlock(*scopeOutcome);
  }

  void showForcedUpgrade(const std::string& message) override { show(message); }

  void show(std::string what) {
    // The service works on other threads but must bring every request for a screen to the main
    // one.
    EXPECT_TRUE(platform::isMainThread());
    shown(std::move(what));
  }

  /// Waits for the verification with this number, from 1.
  Report verification(std::size_t number) {
    test::waitUntil([&] { return reports.size() >= number; });
    // Returns a copy, so a test can still report after clearing `reports`. While such a copy
    // lives, the service cannot take the screen for abandoned.
    return reports[number - 1];
  }

  test::Recorder<std::string> shown;
  std::vector<Report> reports;
  std::optional<std::string> solution = "solved";
  std::function<void(MissingScopesFinishReason)> unlock;
  std::optional<MissingScopesFinishReason> scopeOutcome = Unlocked();
};

struct Verifications : ServiceTest {
  Verifications() {
    service->setServiceDelegate(application);
    service->setHumanDelegate(screens);
    service->setMissingScopesDelegate(screens);
    service->setForceUpgradeDelegate(screens);
  }

  /// Waits until the service has read this many demands for a human.
  void waitForHumanDemands(std::size_t count) const { application->serverTimes.waitFor(count); }

  std::shared_ptr<Screens> screens = std::make_shared<Screens>();
};

TEST_F(Verifications, AWrongCodeKeepsTheScreenAndTheCallCompletesOnceWhenItHasClosed) {
  on("/a", {humanDemand, coded(422, 12087), {}});
  // The query must not reach the screen, which is shown "/a" alone.
  const Codes codes = start("/a?secret=1");
  const test::Recorder<std::int64_t> wrongCodes;
  const test::Recorder<std::function<void()>> finishes;
  // A rejected attempt leaves the screen open for another try. An accepted one hands over
  // `finish`, which the screen runs once it has closed.
  const Verification attempt{proof.header,
                             [=](bool isAccepted, std::optional<ResponseError> error, auto finish) {
                               isAccepted ? finishes(finish) : wrongCodes(error->responseCode.value());
                             }};

  screens->verification(1)(attempt);
  EXPECT_EQ(wrongCodes.waitForFirst(), 12087);
  screens->verification(1)(attempt);
  // Dropping the completion after an attempt has been handed over must not count as closing the
  // screen.
  screens->reports.clear();
  const auto finish = finishes.waitForFirst();
  // A full round trip for another call gives a premature completion of the first one time to show
  // up before the check.
  EXPECT_EQ(codeOf("/b"), 1000);
  EXPECT_THAT(codes.values(), IsEmpty());
  finish();
  // Running `finish` again must not complete the call a second time.
  finish();
  codes.waitFor(1);

  EXPECT_EQ(codeOf("/b"), 1000);
  EXPECT_THAT(codes.values(), ElementsAre(1000));
  EXPECT_THAT(screens->shown.values(), ElementsAre("start /a"));
  EXPECT_THAT(traffic("x-proof"), ElementsAre("/a -", "/a 1", "/a 1", "/b -", "/b -"));
}

TEST_F(Verifications, HoweverAScreenEndsTheCallCompletesAndTheNextScreenCanOpen) {
  // Drops whatever it is told, including a `finish` that it would have to run.
  const Verification ignoringItsOutcome{proof.header, [](auto&&...) {}};
  const std::vector<std::pair<std::optional<HumanVerifyFinishReason>, std::int64_t>> cases{
      {Close(), 9001},
      {CloseWithError{77, "no"}, 77},
      {std::nullopt, 9001},
      {proof, 9001},
      {ignoringItsOutcome, 9001}};
  on("/a", {humanDemand});
  for (const auto& [reason, code] : cases) {
    const Codes codes = start("/a");
    screens->verification(1);
    if (reason) screens->verification(1)(*reason);
    // Releases the completion, and also makes `verification(1)` wait for the next case's screen
    // instead of returning this one.
    screens->reports.clear();
    EXPECT_EQ(codes.waitForFirst(), code);
  }
  // One screen per case proves that none of the endings left the service believing that a screen
  // was still open.
  EXPECT_EQ(screens->shown.values().size(), cases.size());
}

TEST_F(Verifications, CallsShareOneScreenAndDecodedOnesGetItToo) {
  std::atomic<bool> isVerified = false;
  server.handle([&](const test::ReceivedRequest& request) {
    // Once any request has carried the proof, later ones pass without it. The flag is atomic
    // because requests may be handled on different threads.
    if (request.header("x-proof")) isVerified = true;
    return isVerified ? test::Answer() : humanDemand;
  });
  const Codes codes;
  service->request<json>({.path = "/a"}, [codes](const DataTaskPtr&, const Result<json>& result) {
    codes(result.value().at("Code"));
  });
  const auto report = screens->verification(1);
  for (int i = 0; i < 20; ++i) start("/b", codes);
  // Reporting earlier would let late calls succeed without having met the demand, and sharing
  // would go untested.
  waitForHumanDemands(21);
  report(proof);

  EXPECT_THAT(codes.waitFor(21), testing::Each(1000));
  EXPECT_THAT(screens->shown.values(), ElementsAre("start /a"));
  // One call sends the proof for everyone, and the other twenty are repeated without it.
  EXPECT_THAT(traffic("x-proof"), testing::Contains(testing::EndsWith(" 1")).Times(1));
}

TEST_F(Verifications, WithoutDelegatesEachDemandIsTheCallsFailure) {
  screens.reset();
  on("/a", {humanDemand, deviceDemand, scopeDemand, scopeDemand, coded(400, 5003)});
  // Each call uses up one answer of the script, so a hidden repeat would shift the codes that
  // follow.
  for (const std::int64_t code : {9001, 9002, 9101, 9101, 5003}) EXPECT_EQ(codeOf("/a"), code);
}

TEST_F(Verifications, ADeviceChallengeIsSolvedOncePerCall) {
  // Call one is challenged and passes. Call two is challenged again after its solution and fails.
  // Call three gets 9002 without a payload, so nothing is solved, and call four has no solution to
  // send. That makes six requests and three puzzles.
  on("/a", {deviceDemand, {}, deviceDemand, deviceDemand, coded(422, 9002), deviceDemand});
  EXPECT_EQ(codeOf("/a"), 1000);
  EXPECT_EQ(codeOf("/a"), 9002) << "demanded again";
  EXPECT_EQ(codeOf("/a"), 9002) << "no challenge";
  screens->solution = "";
  EXPECT_EQ(codeOf("/a"), 9002) << "no solution";
  EXPECT_THAT(traffic("X-QX-DV"), ElementsAre("/a -", "/a solved", "/a -", "/a solved", "/a -", "/a -"));
  EXPECT_THAT(screens->shown.values(), ElementsAre("puzzle", "puzzle", "puzzle"));
}

TEST_F(Verifications, AreMetInsideARefreshAndAnAcquisition) {
  on("/a", {coded(401, 401), {}, coded(401, 401), {}});
  // The refresh is sent three times: challenged, then lacking a scope, then answered. It keeps
  // using the old token throughout, and "/a" is repeated after that with the new one.
  on(refreshPath, {deviceDemand, scopeDemand, tokens("new")});
  EXPECT_EQ(codeOf("/a"), 1000);

  service->setSessionUID("");
  on(sessionsPath, {humanDemand, tokens("guest")});
  const Codes codes = start("/a");
  screens->verification(1)(proof);
  EXPECT_EQ(codes.waitForFirst(), 1000);
  const std::string refresh = refreshPath + " Bearer old";
  EXPECT_THAT(traffic(), ElementsAre("/a Bearer old", refresh, refresh, refresh, "/a Bearer new", "/a -",
                                     sessionsPath + " -", sessionsPath + " -", "/a Bearer guest"));
}

TEST_F(Verifications, ClosedDuringAnAcquisitionStayClosed) {
  service->setSessionUID("");
  on("/a", {coded(401, 401)});
  on(sessionsPath, {humanDemand});
  const Codes codes = start("/a");
  screens->verification(1)(Close());
  // The closed screen's failure replaces the original 401. A second acquisition would meet the
  // repeated demand and open another screen, and this wait would not end.
  EXPECT_EQ(codes.waitForFirst(), 9001);
}

TEST_F(Verifications, AndARefreshNeverWaitForEachOther) {
  on("/a", {humanDemand, coded(401, 401)});
  on("/b", {coded(401, 401), {}});
  const Codes codes = start("/a");
  const auto report = screens->verification(1);
  // The hold catches the first refresh request, and the script set next answers its repeat after
  // the proof.
  const auto refresh = hold(refreshPath);
  on(refreshPath, {tokens("new")});
  start("/b", codes);
  // The refresh holds the credentials and needs the screen; the screen's call will need the credentials.
  refresh.waitForFirst()(humanDemand);
  // Makes sure the refresh has joined the open screen before that screen is finished.
  waitForHumanDemands(2);
  report(proof);
  // Both calls have to end, whatever their codes: "/a" keeps answering 401 and so fails even with
  // the new token.
  codes.waitFor(2);
  EXPECT_THAT(store->events.values(), ElementsAre("refreshed uid"));
}

TEST_F(Verifications, AnUnlockedScopeSendsTheCallAgainWithItsUsersLatestTokens) {
  screens->scopeOutcome.reset();
  on("/a", {scopeDemand, scopeDemand, {}, scopeDemand, {}});
  const Codes codes = start("/a");
  screens->shown.waitFor(1);
  // The first call's prompt is still open, so this one fails straight away instead of queueing
  // behind it.
  EXPECT_EQ(codeOf("/a"), 9101) << "one prompt at a time";
  // Replaces the tokens while the prompt is open. The repeat has to read the store again, not
  // reuse the token it was first sent with.
  store->put({"uid", "unlocked", "", "Ann", "ann"});
  screens->unlock(Unlocked());
  EXPECT_EQ(codes.waitForFirst(), 1000);
  EXPECT_EQ(traffic().back(), "/a Bearer unlocked");

  screens->scopeOutcome = Unlocked();
  // Bob is not in the store, so the repeat must fall back on the credential the call brought
  // along.
  EXPECT_TRUE(
      call({.path = "/a", .customAuthCredential = AuthCredential{"b", "bob-token", "", "Bob", "bob"}}));
  EXPECT_EQ(traffic().back(), "/a Bearer bob-token");
  EXPECT_THAT(screens->shown.values(), ElementsAre("Ann /a", "Bob /a"));
}

TEST_F(Verifications, AScopeThatStaysLockedFailsTheCall) {
  on("/a", {scopeDemand});
  screens->scopeOutcome = Closed();
  EXPECT_EQ(codeOf("/a"), 9101);
  screens->scopeOutcome = ClosedWithError{77, "no"};
  EXPECT_EQ(codeOf("/a"), 77);
  service->setSessionUID("");
  // The prompt would still close with 77, so getting 9101 shows that it was never opened.
  EXPECT_EQ(codeOf("/a"), 9101) << "no credential, no prompt";
}

TEST_F(Verifications, ARefreshThatFailsOnTheLocalCacheIsTriedThreeTimes) {
  on(refreshPath, {scopeDemand});
  // The scope prompt serves as a way to make the refresh itself fail with this error.
  screens->scopeOutcome = ClosedWithError{APIErrorCode::AuthErrorCode::localCacheBad, "cache"};
  EXPECT_TRUE(
      std::holds_alternative<TooManyRefreshingAttempts>(test::run(service->refreshAuthCredential(user))));
  EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(Verifications, AnUpgradeIsAnnouncedOnceAndFailsEachCall) {
  on("/a", {coded(400, 5005), coded(400, 5003)});
  EXPECT_EQ(codeOf("/a"), 5005);
  EXPECT_EQ(codeOf("/a"), 5003);
  // The second upgrade code fails its call as well but shows no further message.
  EXPECT_THAT(screens->shown.values(), ElementsAre("text 5005"));
}

}  // namespace
}  // namespace tavoro::api
