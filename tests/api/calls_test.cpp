#include <cstring>
#include <future>

#include "api/routes/auth_info.h"
#include "api/routes/session_routes.h"
#include "api/service_fixture.h"
#include "foundation/qx_log.h"
#include "platform/crash_reports/crash_report_client.h"
#include "platform/error/user_info_keys.h"
#include "support/captured_issues.h"
#include "support/temporary_folder.h"
#include "support/test_clock.h"
#include "telemetry/observability_env.h"
#include "transport/url_error.h"

namespace tavoro::api {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using transport::Environment;
using transport::URLError;

struct Greeting {
  static void codingFields(auto& self, auto& field) { field("text", self.text); }
  std::string text;
};

template <class T>
struct Outcomes : test::Recorder<ResponseResult<T>> {
  void operator()(const DataTaskPtr&, ResponseResult<T> result) const {
    test::Recorder<ResponseResult<T>>::operator()(std::move(result));
  }
};

template <class T>
ResponseError errorOf(Task<T> task) {
  return *test::run(platform::resultOf(std::move(task))).error().template as<ResponseError>();
}

struct Calls : ServiceTest {
  const Request route{.path = "/a"};
  const CompletionBlockExecutor atOnce = CompletionBlockExecutor::immediateExecutor();
  const test::TemporaryFolder folder;
};

TEST_F(Calls, CarryTheStandardHeadersWhichTheCallerCannotReplace) {
  connectTo(Environment({.defaultHost = server.url(), .proxyToken = "gate"}));
  service->setServiceDelegate(application);
  on("/a", {dated({})});
  ASSERT_TRUE(call({.method = HTTPMethod::post,
                    .path = "/a",
                    .parameters = {{"Key", 1}},
                    .headers = {{"x-b", 3}, {"Accept", "text/html"}, {"Authorization", "mine"}},
                    .authenticated = false}));

  const test::ReceivedRequest sent = server.requests().at(0);
  EXPECT_EQ(sent.method + sent.body, R"(POST{"Key":1})");
  EXPECT_THAT(sent.headers, testing::IsSupersetOf(
                                transport::HTTPHeaders{{"Accept", "application/vnd.tavorocourier.v1+json"},
                                                       {"Authorization", "Bearer old"},
                                                       {"x-a", "app"},
                                                       {"x-b", "3"},
                                                       {"x-plinth-secret", "gate"},
                                                       {"x-qx-appversion", "linux-vpn@1.0"},
                                                       {"x-qx-locale", "de_CH"},
                                                       {"x-qx-uid", "uid"}}));
  EXPECT_THAT(sent.header("User-Agent").value(), HasSubstr("api_test"));
  EXPECT_THAT(application->serverTimes.values(), ElementsAre(100));
}

TEST_F(Calls, GoOutWithDefaultsOnceTheDelegatesAndEvenTheServiceAreGone) {
  store.reset();
  const Codes codes = start("/a");
  service.reset();
  EXPECT_EQ(codes.waitForFirst(), 1000);
  EXPECT_THAT(traffic(), ElementsAre("/a -"));
  EXPECT_THAT(traffic("x-qx-appversion"), ElementsAre("/a iOS_Unknown"));
  EXPECT_THAT(traffic("x-qx-locale"), ElementsAre("/a en_US"));
}

TEST_F(Calls, TimeOutSoonerWhereThereAreOtherHostsToTry) {
  const auto timeoutOf = [&](Request request) {
    return test::run(service->perform(std::move(request))).task->originalRequest().timeout;
  };
  EXPECT_EQ(timeoutOf(route), 30s);
  service->doh()->setStatus(transport::DoHStatus::off);
  EXPECT_EQ(timeoutOf(route), 60s);
  EXPECT_EQ(timeoutOf({.path = "/a", .nonDefaultTimeout = 25s}), 25s);
}

TEST_F(Calls, SucceedOrFailByTheRulesOfTheirForm) {
  struct Case {
    test::Answer answer;
    /// Nothing for a success, else the failure's code.
    std::optional<std::int64_t> raw, dictionary, decoded;
  };
  const std::int64_t lost = std::to_underlying(URLError::networkConnectionLost);
  const std::vector<Case> cases{
      {{200, R"({"Code":1001,"Text":"hi"})"}, {}, {}, {}},
      {{200, ""}, {}, {}, 200},
      {coded(200, 2501), {}, 2501, 2501},
      {coded(422, 2001), 2001, 2001, 2001},
      {{200, R"({"Text":"hi"})"}, 0, 200, {}},
      {{201, R"({"Code":1000,"Text":"hi"})"}, 1000, 1000, {}},
      {{500, R"({"Code":2500,"Text":"decodes all the same"})"}, 2500, 2500, 2500},
      {{500, ""}, 500, 500, 500},
      {{200, "<html>"}, 200, 200, 200},
      {{200, R"({"Code":1000,"Text":)"}, 200, 200, 200},
      {{200, std::string(100'000, '[')}, 200, 200, 200},
      {test::Answer::truncated(), lost, lost, lost},
  };
  const auto codeOf = [](const auto& result) {
    return result ? std::nullopt : std::optional(result.error().code());
  };
  const Request post{.path = "/a", .method = HTTPMethod::post};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.answer.rawBytes.value_or(each.answer.body.substr(0, 80)));
    on("/a", {each.answer});
    EXPECT_EQ(codeOf(call({.method = HTTPMethod::post, .path = "/a"})), each.raw);
    EXPECT_EQ(codeOf(test::run(platform::resultOf(service->perform(post)))), each.dictionary);
    EXPECT_EQ(codeOf(test::run(platform::resultOf(service->perform<Greeting>(post)))), each.decoded);
  }
}

TEST_F(Calls, FailAnUnacceptedStatusWithTheAnswersCodeAndTextEvenWhenThereAreNone) {
  on("/a", {{204, ""}, {202, R"({"Code":1000})"}, {202, R"({"Code":1000,"Error":"Later"})"}});
  for (const auto& [code, text] : {std::pair{Error("TavoroCore-Networking-StatusCode", 204), ""},
                                   {Error("TavoroCore-Networking-ResponseCode", 1000), ""},
                                   {Error("TavoroCore-Networking-ResponseCode", 1000), "Later"}}) {
    const Error error = call({.path = "/a"}).error();
    EXPECT_EQ(error, code);
    EXPECT_EQ(error.localizedDescription(), text);
  }
}

TEST_F(Calls, FailWithTheAnswersStatusCodeTextAndDetails) {
  on("/a", {coded(403, 2011, {{"MissingScopes", {"locked"}}})});
  for (const ResponseError& error :
       {errorOf(service->perform(route)), errorOf(service->perform<Greeting>(route))}) {
    EXPECT_EQ(error.httpCode, 403);
    EXPECT_EQ(apiResponseOf(error),
              (transport::APIResponse{2011, "text 2011", transport::MissingScopesDetails{{"locked"}}}));
  }
}

TEST_F(Calls, ThatCannotBeBuiltOrAreCancelledStillComplete) {
  EXPECT_FALSE(call({.path = "/a", .headers = {{"x", "a\r\nInjected: 1"}}}));
  EXPECT_FALSE(call({.path = ":no url"}));
  EXPECT_THAT(server.requests(), IsEmpty());
  hold("/a");
  EXPECT_EQ(
      call({.path = "/a", .onDataTaskCreated = [](const DataTaskPtr& task) { task->cancel(); }}).error(),
      Error(URLError::cancelled));
}

TEST_F(Calls, FillAResponseObjectOrItsError) {
  const auto fill = [&](test::Answer answer) {
    on("/a", {std::move(answer)});
    return test::run(service->perform(route, std::make_shared<AuthInfoResponse>())).value;
  };
  const std::string srp = R"("Modulus":"m","ServerEphemeral":"e","Version":4,"Salt":"s","SRPSession":"x"})";
  EXPECT_FALSE(fill({200, R"({"Code":1000,)" + srp})->error);
  EXPECT_TRUE(fill({})->error) << "an answer that does not parse";
  EXPECT_EQ(fill(coded(422, 8100))->responseCode, 8100);
  const auto refused = fill({200, R"({"Code":2001,)" + srp});
  EXPECT_EQ(refused->error->responseCode, 2001);
  EXPECT_EQ(refused->salt, "s");
}

TEST_F(Calls, InTheOlderFormsTakeAnyErrorTextForAFailure) {
  on("/a",
     {{200, R"({"Code":1000,"Text":"hi"})"}, {200, R"({"Code":1000,"Text":"hi","Error":"taken"})"}, {}});
  const auto exec = [&] {
    const Outcomes<Greeting> outcomes;
    service->exec<Greeting>(route, outcomes);
    return outcomes.waitForFirst();
  };
  EXPECT_EQ(exec().value().text, "hi");
  EXPECT_EQ(exec().error().underlyingError, Error("TavoroCore-Networking", 1000));
  EXPECT_TRUE(exec().error().underlyingError->as<platform::DecodingError>());

  const test::Recorder<ResponseResult<Greeting>> withoutTask;
  service->exec<Greeting>(route, withoutTask);
  EXPECT_TRUE(withoutTask.waitForFirst().error().underlyingError->as<platform::DecodingError>());
}

TEST_F(Calls, BlockAnyThreadButTheMainOne) {
  on("/a", {{}, coded(422, 2001)});
  const auto succeeds = [&] { return service->exec(route, std::make_shared<DefaultResponse>()) != nullptr; };
  const test::Recorder<bool> outcomes;
  const auto caller = std::async(std::launch::async, [&] {
    outcomes(succeeds());
    outcomes(succeeds());
  });
  EXPECT_THAT(outcomes.waitFor(2), ElementsAre(true, false));
  caller.wait();
  EXPECT_THAT(foundation::QXLog::logsContent(),
              testing::ContainsRegex(R"(: exec\(route:responseObject:\) : [0-9]+ : [0-9]+ - text 2001)"));

  const test::CapturedIssues issues;
  EXPECT_FALSE(succeeds());
  EXPECT_EQ(issues.values().size(), 1);
}

TEST_F(Calls, SendNothingToAServerWithTheWrongKey) {
  const test::HTTPSServer other;
  connectTo(Environment({.defaultHost = server.url(), .enableDoh = false},
                        {{"127.0.0.1", false, {other.publicKeyPin()}}}));
  const Error error = call({.path = "/a"}).error();
  EXPECT_EQ(error.code(), APIErrorCode::potentiallyBlocked);
  EXPECT_THAT(error.localizedDescription(), testing::StartsWith("The Tavoro servers are unreachable."));
  EXPECT_EQ(platform::userInfoValue<Error>(error, platform::underlyingErrorKey)->code(), APIErrorCode::tls);
  EXPECT_THAT(server.requests(), IsEmpty());

  QXAPIService::noPinning = true;
  EXPECT_FALSE(call({.path = "/a"})) << "the setting counts only for later services";
  connectTo(Environment({.defaultHost = server.url()}, {{"127.0.0.1", false, {other.publicKeyPin()}}}));
  QXAPIService::noPinning = false;
  EXPECT_TRUE(call({.path = "/a"}));
}

TEST_F(Calls, ReachABlockedHostThroughTheFirstProxyThatWorks) {
  const test::ClosedPort blocked, deadProxy;
  test::HTTPSServer resolver;
  resolver.script({test::Answer::proxyRecords({deadProxy.url("dead"), server.url("proxy")})});
  connectTo(Environment({.defaultHost = blocked.url("api"), .resolvers = {resolver.url()}}));

  EXPECT_EQ(codeOf("/a"), 1000);
  EXPECT_EQ(codeOf("/b"), 1000);
  EXPECT_THAT(traffic("x-qx-doh-host"), ElementsAre("/a api.tavoro.localhost", "/b api.tavoro.localhost"));
  EXPECT_THAT(traffic(), ElementsAre("/a Bearer old", "/b Bearer old"));
  EXPECT_EQ(resolver.requests().size(), 1);
}

TEST_F(Calls, ThatMayHaveTakenEffectGoToNoProxyAfterATLSFailure) {
  test::HTTPSServer resolver, proxy;
  resolver.script({test::Answer::proxyRecords({proxy.url("proxy")})});
  connectTo(Environment({.defaultHost = server.url("api"), .resolvers = {resolver.url()}}));
  on("/a", {{}, test::Answer::hangUp()});
  ASSERT_EQ(codeOf("/a"), 1000);

  // The open connection takes the POST and closes, and the one that replaces it is not trusted.
  server.present(test::Certificate::selfSigned);
  EXPECT_FALSE(call({.method = HTTPMethod::post, .path = "/a"}));
  EXPECT_EQ(server.requests().size(), 2);
  EXPECT_THAT(proxy.requests(), IsEmpty());
  EXPECT_EQ(service->doh()->getCurrentlyUsedHostUrl(), proxy.url("proxy"));
}

TEST_F(Calls, UploadWithTheCredentialAndRecoverFromNo401) {
  const transport::FileUpload files{{"Log", folder.write("log.txt", "the log")}};
  on("/a", {{}, coded(200, 1000), {401, R"({"Code":401,"Text":"decodes"})"}});
  const Outcomes<json> outcomes;
  for (const std::size_t count : {1, 2}) {
    service->performUpload(route, files, atOnce, nullptr, outcomes);
    outcomes.waitFor(count);
  }
  EXPECT_TRUE(outcomes.values().at(0));
  EXPECT_EQ(outcomes.values().at(1).error().userFacingMessage, "text 1000");

  const Outcomes<Greeting> decoded;
  service->performUpload<Greeting>(route, files, atOnce, nullptr, decoded);
  EXPECT_EQ(decoded.waitForFirst().error().httpCode, 401);
  EXPECT_THAT(traffic(), ElementsAre("/a Bearer old", "/a Bearer old", "/a Bearer old"));
  EXPECT_THAT(server.requests().at(0).body, HasSubstr("the log"));
}

TEST_F(Calls, RestartALostUploadTenTimesWhileTheNetworkIsReachable) {
  const auto requestsUntil = [&](std::optional<Error> expected) {
    const std::size_t before = server.requests().size();
    const test::Recorder<std::optional<Error>> errors;
    service->upload({.path = "/a", .payload = transport::PacketUpload{{1}, platform::Data{2}}},
                    [errors](const DataTaskPtr&, const std::optional<json>&, std::optional<Error> error) {
                      errors(std::move(error));
                    });
    EXPECT_EQ(errors.waitForFirst(), expected);
    return server.requests().size() - before;
  };
  on("/a", {test::Answer::truncated()});
  EXPECT_EQ(requestsUntil(Error(URLError::networkConnectionLost)), 1);
  service->setServiceDelegate(application);
  EXPECT_EQ(requestsUntil(Error(URLError::networkConnectionLost)), 11);
  on("/a", {test::Answer::truncated(), {}});
  EXPECT_EQ(requestsUntil(std::nullopt), 2);
}

TEST_F(Calls, SendTheSecretsOnlyToTheirOwnHosts) {
  const test::HTTPSServer stranger;
  connectTo(Environment({.defaultHost = server.url(), .proxyToken = "gate"}));
  on("/a", {{200, "content"}});
  const test::Recorder<Result<std::filesystem::path>> files;
  const auto completion = [files](const auto&, const auto& file) { files(file); };

  service->performDownload(route, folder.path(), atOnce, completion);
  EXPECT_EQ(test::contentOf(files.waitForFirst().value()), "content");
  service->download({.url = stranger.url() + "/b", .destinationDirectoryURL = folder.path()}, completion);
  EXPECT_TRUE(files.waitFor(2).back());
  EXPECT_TRUE(call({.path = "@" + stranger.url().substr(std::strlen("https://"))}))
      << "a path that names a host";
  for (const char* secret : {"Authorization", "x-qx-uid", "x-plinth-secret"}) {
    EXPECT_TRUE(server.requests().at(0).header(secret)) << secret;
    for (const auto& sent : stranger.waitForRequests(2))
      EXPECT_THAT(sent.header(secret), Not(testing::Optional(testing::AnyOf("Bearer old", "uid", "gate"))));
  }
}

TEST_F(Calls, CarryATelemetryBatch) {
  const auto clock = std::make_shared<test::TestClock>();
  const auto time = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  telemetry::ObservabilityEnv::current().setupWorld(service);
  on("/a", {coded(401, 401)});
  on(refreshPath, {coded(500, 2500)});
  EXPECT_THAT(start("/a", start("/a")).waitFor(2), ElementsAre(2500, 2500));
  const auto batch = hold("/data/v1/metrics");
  clock->waitForAlarms(1);
  clock->advance(15s);
  batch.waitForFirst()({});
  telemetry::ObservabilityEnv::current().setObservabilityService(nullptr);

  const test::ReceivedRequest sent = server.requests().back();
  EXPECT_EQ(sent.header("x-msg-priority"), "6");
  const json metric = json::parse(sent.body).at("Metrics").at(0);
  EXPECT_EQ(metric.at("Name"), "ios_core_sessions_token_refresh_failure_total");
  EXPECT_EQ(metric.at("Data"), json::parse(R"({"Value":2,"Labels":{"authState":"authenticated"}})"));
}

struct CrashReports : platform::CrashReportClient {
  void send(const platform::CrashReportEvent& event, const platform::CrashReportOptions&) override {
    for (const auto& breadcrumb : event.breadcrumbs) lines(breadcrumb.message);
    lines(event.message.value_or(""));
  }

  test::Recorder<std::string> lines;
};

TEST_F(Calls, KeepSelectorsAndTokensOutOfCrashReports) {
  const auto reports = std::make_shared<CrashReports>();
  const auto client = platform::overrideDependency<platform::CrashReportClientKey>(reports);
  foundation::QXLog::setExternalLoggerHost("crashes.tavoro.example");
  QXAPIService::reportInvalidUnauthRequests = true;
  store->put({.sessionID = "uid", .accessToken = "secret"});

  const ForkSessionRequest pull(ForkSessionRequest::PullFork{"secret/../x?y z"});
  const test::Answer incomplete{200, R"({"Code":1000,"AccessToken":"secret"})"};
  on("/auth/v4/sessions/forks/secret%2F..%2Fx%3Fy%20z", {incomplete, coded(401, 401)});
  on(refreshPath, {incomplete});
  errorOf(service->perform<ForkSessionPullResponse>(pull));
  errorOf(service->perform<ForkSessionPullResponse>(pull));
  foundation::QXLog::error("the end", true);
  foundation::QXLog::disableExternalLogging();
  QXAPIService::reportInvalidUnauthRequests = false;

  EXPECT_EQ(server.requests().back().path, refreshPath);
  const std::vector<std::string> lines = reports->lines.values();
  EXPECT_THAT(lines, Contains("Started get request for /auth/v4/sessions/forks/***"));
  EXPECT_THAT(lines, Contains(HasSubstr("Unauth credentials used for authenticated route: /auth")));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("secret"))));
}

}  // namespace
}  // namespace tavoro::api
