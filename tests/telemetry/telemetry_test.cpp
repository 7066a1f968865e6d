/*
 * Checks the way of a telemetry event from its report to the posted batch, and the names and
 * labels that the counters give their events. The fixture replaces the continuous clock, the date
 * and the request performer, so a test moves time by hand and reads the posted batches from a
 * recorder. Some tests go through the shared `ObservabilityEnv`; others build the service or the
 * timer themselves to control when queued work runs. The counter tests need no fixture and compare
 * events with tables of expected texts.
 */
#include <limits>
#include <thread>

#include <gmock/gmock.h>

#include "foundation/qx_log.h"
#include "platform/runtime/main_queue.h"
#include "support/test_clock.h"
#include "support/waiting.h"
#include "telemetry/events/account_events.h"
#include "telemetry/events/general_events.h"
#include "telemetry/events/payment_events.h"
#include "telemetry/events/push_notification_events.h"
#include "telemetry/events/qr_login_events.h"
#include "telemetry/events/sso_device_events.h"
#include "telemetry/events/sso_login_events.h"
#include "telemetry/observability_env.h"
#include "telemetry/observability_service_impl.h"
#include "transport/request.h"

namespace tavoro::telemetry {
namespace {

using namespace std::chrono_literals;
using foundation::CompletionBlockExecutor;
using nlohmann::json;
using testing::SizeIs;
using transport::ResponseError;

// One captured request. Its completion is kept uncalled, so that a test can play the server's
// answer when it likes.
struct Posted {
  transport::Request request;
  json batch;
  json headers;
  transport::JSONCompletion completion;
};

struct RecordingPerformer final : transport::RequestPerforming {
  void performRequest(const transport::Request& request, const json& parameters, const json& headers,
                      transport::DataTaskCallback, transport::JSONCompletion completion) override {
    posted({request, parameters, headers, std::move(completion)});
  }

  test::Recorder<Posted> posted;
};

class TelemetryTest : public testing::Test {
 protected:
  // The service is taken out of the shared environment, so that later tests don't report into this
  // test's performer.
  ~TelemetryTest() override { ObservabilityEnv::current().setObservabilityService(nullptr); }

  static ObservabilityEvent refreshFailure() {
    return tokenRefreshFailureTotal(AuthenticationState::unauthenticated);
  }

  // One period of the timer: waits for its alarm to be pending, sets it off, then drains the main
  // queue so that work posted there is done before the test goes on.
  void tick() const {
    clock->waitForAlarms(1);
    clock->advance(15s);
    platform::drainMainQueue();
  }

  // A service apart from the shared environment. The executor decides when its queued blocks run:
  // at once, or when the test calls them.
  std::shared_ptr<ObservabilityServiceImpl> serviceOn(CompletionBlockExecutor reportingQueue) const {
    return std::make_shared<ObservabilityServiceImpl>(
        performer, nullptr, std::make_shared<ObservabilityTimer>(),
        std::make_shared<ObservabilityAggregator>(), reportingQueue);
  }

  // The fraction shows that timestamps are cut, not rounded: this one must be posted as
  // 1700000000, where rounding would give 1700000001.
  double now = 1'700'000'000.999;
  const std::shared_ptr<RecordingPerformer> performer = std::make_shared<RecordingPerformer>();
  const std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
  const platform::DependencyScope clockScope =
      platform::overrideDependency<platform::ContinuousClockKey>(clock);
  // Declared after `now`, which its lambda reads through `this`, so the scope is destroyed first.
  const platform::DependencyScope dateScope = platform::overrideDependency<platform::DateKey>(
      [this] { return platform::Date(std::chrono::duration<double>(now)); });
};

TEST_F(TelemetryTest, PostsOneMergedBatchAfterFifteenSeconds) {
  // Nothing has been set up yet, so this report is lost: the batch shows 2 for this event, from
  // the two reports that follow the setup.
  ObservabilityEnv::report(refreshFailure());
  ObservabilityEnv::current().setupWorld(performer);
  // Setting up alone schedules nothing; the alarm comes with the first event.
  clock->waitForAlarms(0);

  ObservabilityEvent other{.name = "other", .data = {5, {{"k", "a"}}}};
  ObservabilityEnv::report(refreshFailure());
  ObservabilityEnv::report(other);
  // A repeated event adds one to the stored value, whatever its own value is: 5 reported twice is
  // posted as 6, not 10.
  ObservabilityEnv::report(other);
  // Version and labels belong to an event's identity. The same name with v2, and then with another
  // label, makes two further entries of 5 each.
  other.version = ObservabilityEventVersion::v2;
  ObservabilityEnv::report(other);
  other.data.labels["k"] = "b";
  ObservabilityEnv::report(other);
  // A merged entry carries the time of its latest report, here 1700000007, yet keeps the place in
  // the batch that its first report gave it.
  now += 7;
  ObservabilityEnv::report(refreshFailure());
  // One millisecond short of the period the alarm must still be pending; the next millisecond sets
  // it off.
  clock->advance(15s - 1ms);
  clock->waitForAlarms(1);
  clock->advance(1ms);

  const Posted posted = performer->posted.waitForFirst();
  EXPECT_EQ(posted.batch, R"({"Metrics":[
      {"Timestamp":1700000007,"Name":"ios_core_sessions_token_refresh_failure_total","Version":1,
       "Data":{"Value":2,"Labels":{"authState":"unauthenticated"}}},
      {"Timestamp":1700000000,"Name":"other","Version":1,"Data":{"Value":6,"Labels":{"k":"a"}}},
      {"Timestamp":1700000000,"Name":"other","Version":2,"Data":{"Value":5,"Labels":{"k":"a"}}},
      {"Timestamp":1700000000,"Name":"other","Version":2,"Data":{"Value":5,"Labels":{"k":"b"}}}]})"_json);
  EXPECT_EQ(posted.headers, R"({"x-msg-priority":6})"_json);
  EXPECT_EQ(posted.request.path, "/data/v1/metrics");
  EXPECT_EQ(posted.request.method, transport::HTTPMethod::post);
  EXPECT_EQ(posted.request.retryPolicy, transport::RetryMode::background);
  EXPECT_FALSE(posted.request.isAuth);
}

TEST_F(TelemetryTest, LogsAndDropsAFailedBatchAndKeepsTicking) {
  ObservabilityEnv::current().setupWorld(performer);
  ObservabilityEnv::report(refreshFailure());
  tick();
  // Plays a failed answer to the first batch. The failure should only show up in the log, under
  // the name of the setup call.
  performer->posted.waitForFirst().completion(nullptr, failure(Error("Test", 1, "No metrics today")));
  EXPECT_THAT(
      foundation::QXLog::logsContent(),
      testing::ContainsRegex(R"(: setupWorld\(requestPerformer:\) : [0-9]+ : [0-9]+ - No metrics today)"));

  // The failed batch isn't kept for another try: this tick has nothing to post, so the second post
  // holds only the event reported after it.
  tick();
  ObservabilityEnv::report(webAuthnRequestTotal(WebAuthnRequestStatus::errorOther));
  tick();
  const json metrics = performer->posted.waitFor(2)[1].batch["Metrics"];
  ASSERT_THAT(metrics, SizeIs(1));
  EXPECT_EQ(metrics[0]["Name"], "ios_core_webauthn_request_total");

  // A new setup replaces the running timer, whose pending alarm must go with it.
  ObservabilityEnv::current().setupWorld(performer);
  clock->waitForAlarms(0);
}

TEST_F(TelemetryTest, AFlushThatFindsNothingLeftPostsNothing) {
  // Blocks are held here and called by hand, so that several flushes are already under way before
  // the first has done its work.
  std::vector<CompletionBlockExecutor::Block> queued;
  auto service =
      serviceOn(CompletionBlockExecutor([&](auto, auto block) { queued.push_back(std::move(block)); }));
  service->report(refreshFailure());
  for (int i = 0; i < 3; ++i) service->flush(nullptr);
  queued.at(0)();
  queued.at(1)();
  service->report(refreshFailure());
  // Drops the test's reference to the service. The last block then runs without posting the event
  // reported just before, so the count stays at 1.
  service.reset();
  queued.at(2)();
  EXPECT_THAT(performer->posted.values(), SizeIs(1));
}

TEST_F(TelemetryTest, CountsEveryReportOnceWhileFlushesRun) {
  const auto service = serviceOn(CompletionBlockExecutor::immediateExecutor());
  std::vector<std::jthread> reporters(4);
  for (std::jthread& reporter : reporters) {
    reporter = std::jthread([&] {
      for (int i = 1; i <= 500; ++i) {
        service->report(refreshFailure());
        // 500 is a multiple of 10, so each thread ends with a flush after its last report and
        // nothing stays unposted.
        if (i % 10 == 0) service->flush(nullptr);
      }
    });
  }
  // Destroying a `jthread` joins it, so the reporters have finished before the sum is taken. Four
  // threads with 500 reports each make 2000, however the flushes split them into batches.
  reporters.clear();

  int total = 0;
  for (const Posted& posted : performer->posted.values())
    total += posted.batch["Metrics"].at(0)["Data"]["Value"].get<int>();
  EXPECT_EQ(total, 2000);
}

TEST_F(TelemetryTest, TheTimerNeedsATickerAndDropsATickFromBeforeARestart) {
  const auto timer = std::make_shared<ObservabilityTimer>();
  // Without a ticker, starting has no effect.
  timer->start();
  EXPECT_FALSE(timer->isRunning());

  int ticks = 0;
  timer->setTicker([&] { ++ticks; });
  timer->start();
  // The alarm goes off, but the main queue hasn't been drained when the timer starts again. The
  // tick from before the restart must be dropped, which leaves the one from the new period.
  clock->advance(15s);
  timer->start();
  tick();
  EXPECT_EQ(ticks, 1);

  // With its ticker gone, the timer stops at the next tick and schedules no further alarm.
  timer->setTicker(nullptr);
  tick();
  EXPECT_FALSE(timer->isRunning());
  clock->waitForAlarms(0);
}

TEST_F(TelemetryTest, AnEventCopesWithTheLimitsOfItsNumbers) {
  constexpr auto maximum = std::numeric_limits<std::int64_t>::max();
  // Counting stops at the largest value; one more would overflow a signed integer, which is
  // undefined behaviour.
  EXPECT_EQ(ObservabilityEvent{.data = {maximum}}.increment().data.value, maximum);
  // A negative time, one far beyond 64 bits and one that isn't a number all give 0. Converting the
  // last two straight to an integer would be undefined.
  for (const double impossible : {-1.0, 1e30, std::numeric_limits<double>::quiet_NaN()}) {
    now = impossible;
    EXPECT_EQ(currentTimestamp(), 0);
  }
}

// Writes an event as one line, such as `other v1 k=a`. The value is left out, and the labels come
// in their container's order, on which the expected texts depend.
std::string summary(const ObservabilityEvent& event) {
  std::string text = event.name + " v" + std::to_string(rawValue(event.version));
  for (const auto& [key, value] : event.data.labels) text.append(" ").append(key).append("=").append(value);
  return text;
}

TEST(Counters, EachKindMakesItsNameVersionAndLabels) {
  // A flag can choose more than a name: the plan selection counter is v1 for `true` and v2 for
  // `false`. The page load counter puts its event on the left for `true` and on the right for
  // `false`.
  const std::pair<ObservabilityEvent, const char*> cases[]{
      {screenLoadCountTotal(ScreenName::changePassword2FA),
       "ios_core_screen_load_count_total v1 screen_name=change_password_2fa"},
      {updateSecondPassword(PasswordChangeHTTPResponseCodeStatus::unknown, TwoFactorMode::totp),
       "ios_core_changePassword_updateSecondPassword_total v2 status=unknown twoFactorMode=totp"},
      {pushNotificationsReceived(PushNotificationsReceivedResult::handled, ApplicationStatus::inactive),
       "ios_core_pushNotifications_received_total v1 application_status=inactive result=handled"},
      {paymentValidatePlanTotal(ResponseError{.httpCode = 409}, true),
       "ios_core_checkout_dynamicPlans_aiapBilling_validatePlan_total v1 status=http4xx"},
      {paymentValidatePlanTotal(HTTPResponseCodeStatus::http2xx, false),
       "ios_core_checkout_aiapBilling_validatePlan_total v1 status=http2xx"},
      {planSelectionCheckoutTotal(PlanSelectionCheckoutStatus::successful, PlanName::paid, true),
       "ios_core_dynamicPlan_selection_checkout_total v1 plan=paid status=successful"},
      {planSelectionCheckoutTotal(PlanSelectionCheckoutStatus::canceled, PlanName::free, false),
       "ios_core_plan_selection_checkout_total v2 plan=free status=canceled"},
      {*ssoWebPageLoadCountTotal(200, true)->ifLeft(),
       "ios_core_login_ssoTavoro_pageLoad_total v1 status=http2xx"},
      {*ssoWebPageLoadCountTotal(503, false)->ifRight(),
       "ios_core_login_ssoIdentityProvider_pageLoad_total v1 status=http5xx"},
  };
  for (const auto& [event, expected] : cases) EXPECT_EQ(summary(event), expected);
  // Page loads aren't counted for every code: a redirect such as 302, or a number outside the HTTP
  // range, gives no event at all.
  for (const int uncounted : {-1, 100, 302, 600}) EXPECT_FALSE(ssoWebPageLoadCountTotal(uncounted, true));
}

TEST(Counters, LabelsAreReadOnlyFromTheirExactTexts) {
  EXPECT_THAT(allCases<PasswordChangeHTTPResponseCodeStatus>(), SizeIs(16));
  // The match is exact, so a capital letter spoils it. An enumerator's own name isn't its text
  // either: `changePassword2FA` is written `change_password_2fa`.
  EXPECT_EQ(fromRawValue<SuccessOrFailureStatus>("successful"), SuccessOrFailureStatus::successful);
  EXPECT_FALSE(fromRawValue<SuccessOrFailureStatus>("Successful"));
  EXPECT_FALSE(fromRawValue<ScreenName>("changePassword2FA"));
}

TEST(Counters, EachRuleClassifiesAnHTTPCode) {
  // Each row gives the labels that four rules make of one code. 409 is plain `http4xx` except to
  // the plan loading rule, 422 means `forkNotReady` to the fork rule, and 495 is `sslError` to the
  // first two rules but `http4xx` to the others. Several rows sit on the edges of ranges: 99 and
  // 100, 399 and 400, 599 and 600.
  const struct {
    std::optional<int> code;
    const char *ssoDevice, *pullFork, *planLoad, *failedCall;
  } cases[]{
      {std::nullopt, "unknown", "unknown", "unknown", "unknown"},
      {-150, "unknown", "unknown", "unknown", "unknown"},
      {99, "unknown", "unknown", "unknown", "unknown"},
      {100, "http1xx", "http1xx", "unknown", "unknown"},
      {204, "http2xx", "http2xx", "unknown", "unknown"},
      {399, "http3xx", "http3xx", "unknown", "unknown"},
      {400, "http4xx", "http4xx", "http4xx", "http4xx"},
      {409, "http4xx", "http4xx", "http409", "http4xx"},
      {422, "http4xx", "forkNotReady", "http422", "http4xx"},
      {495, "sslError", "sslError", "http4xx", "http4xx"},
      {599, "http5xx", "http5xx", "http5xx", "http5xx"},
      {600, "unknown", "unknown", "unknown", "unknown"},
  };
  for (const auto& [code, ssoDevice, pullFork, planLoad, failedCall] : cases) {
    SCOPED_TRACE(code.value_or(0));
    const ResponseError error{.httpCode = code};
    EXPECT_EQ(rawValue(fromResponseError<SSOAuthAssociateDeviceCodeStatus>(error)), ssoDevice);
    EXPECT_EQ(rawValue(fromResponseError<QRLoginHTTPPullForkResponseCodeStatus>(error)), pullFork);
    EXPECT_EQ(availablePlansLoad(code).data.labels.at("status"), planLoad);
    EXPECT_EQ(ssoObtainChallengeToken(error).data.labels.at("status"), failedCall);
  }
  // Domain and code alone aren't enough: an error that carries no `ResponseError` is `unknown`,
  // although its code is 404.
  const Error notAResponseError(transport::ResponseErrorDomains::withStatusCode, 404);
  EXPECT_EQ(fromResponseError<SSOAuthHTTPResponseCodeStatus>(notAResponseError),
            SSOAuthHTTPResponseCodeStatus::unknown);
}

}  // namespace
}  // namespace tavoro::telemetry
