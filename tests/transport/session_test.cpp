#include "support/temporary_folder.h"
#include "support/test_clock.h"
#include "transport/pinning.h"
#include "transport/response_error.h"
#include "transport/wire_test.h"

namespace tavoro::transport {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using std::filesystem::path;
using test::Answer;
using test::Certificate;
using test::HTTPSServer;
using test::ReceivedRequest;
using test::Recorder;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;

class SessionTest : public WireTest {
 protected:
  void holdEveryRequest() {
    server.handleLater(
        [held = held](const auto&, HTTPSServer::Respond respond) { held(std::move(respond)); });
  }

  Result<path> download(const std::string& file, const path& folder) const {
    const Recorder<Result<path>> results;
    session->download(requestTo(server.url() + file), folder,
                      [results](auto, Result<path> kept) { results(kept); });
    return results.waitForFirst();
  }

  SessionAnswer upload(UploadPayload payload, Session::ProgressCallback progress = {}) const {
    session->upload(requestTo(server.url(), HTTPMethod::post, {{"Name", "report"}, {"Part", 2}}),
                    std::move(payload), std::move(progress), answers);
    return answers.waitForFirst();
  }

  HTTPSServer server;
  const Recorder<HTTPSServer::Respond> held{};
  const Recorder<SessionAnswer> answers{};
};

TEST_F(SessionTest, SendsEachMethodOverOneConnection) {
  const json parameters{{"Name", "a b"}};
  for (const HTTPMethod method : {HTTPMethod::get, HTTPMethod::post, HTTPMethod::put, HTTPMethod::delete_})
    EXPECT_TRUE(send(requestTo(server.url() + "/route", method, parameters)).body);
  send(requestTo(server.url() + "/route", HTTPMethod::post));

  std::vector<std::string> seen;
  for (const ReceivedRequest& got : server.requests())
    seen.push_back(got.method + " " + got.path + "?" + got.query + " " +
                   got.header("Content-Type").value_or("") + got.body);
  EXPECT_THAT(seen,
              testing::ElementsAre("GET /route?Name=a%20b ", R"(POST /route? application/json{"Name":"a b"})",
                                   R"(PUT /route? application/json{"Name":"a b"})",
                                   R"(DELETE /route? application/json{"Name":"a b"})", "POST /route? "));
  EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(SessionTest, CarriesHeadersAndCookiesAndFollowsNoRedirect) {
  server.script(
      {{302, "", {{"Location", "/other"}, {"Via", "a"}, {"via", "b"}, {"Set-Cookie", "Tag=1; Secure"}}}});
  SessionRequest request = requestTo(server.url());
  request.setValue("accept", "earlier");
  request.setValue("Accept", "later");
  request.setValue("x-empty", "");
  const SessionAnswer answer = send(request);
  send(requestTo(server.url()));

  EXPECT_EQ(answer.task->response()->statusCode, 302);
  EXPECT_EQ(headerValue(answer.task->response()->headers, "VIA"), "a, b");
  const auto requests = server.requests();
  ASSERT_THAT(requests, SizeIs(2));
  EXPECT_EQ(requests[0].header("Accept"), "later");
  EXPECT_EQ(requests[0].header("x-empty"), "");
  EXPECT_EQ(requests[1].header("Cookie"), "Tag=1");
}

TEST_F(SessionTest, RefusesAHeaderThatCouldSmuggleAnother) {
  const HTTPHeaders faulty{
      {"A", "secret\r\nB: c"}, {"B", "secret\nx"}, {"C: d\r\nE", "secret"}, {"", "secret"}};
  for (const auto& [name, value] : faulty) {
    SessionRequest request = requestTo(server.url());
    request.setValue(name, value);
    const SessionAnswer answer = send(request);
    ASSERT_FALSE(answer.body) << name;
    EXPECT_EQ(answer.body.error().kind, SessionResponseError::Kind::configurationError);
    EXPECT_THAT(errorOf(answer)->localizedDescription(), Not(HasSubstr("secret")));
  }
  EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(SessionTest, YieldsADictionaryWhateverTheStatus) {
  const auto dictionaryFor = [&](Answer answer) {
    server.script({std::move(answer)});
    return send(requestTo(server.url())).jsonDictionary();
  };
  EXPECT_EQ(*dictionaryFor({422, R"({"Code":2001})"}), R"({"Code":2001})"_json);
  EXPECT_EQ(*dictionaryFor({204, ""}), json::object());

  const std::string tooDeep = R"({"a":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  for (const std::string& body :
       {std::string("<html>"), std::string("[1]"), std::string(R"({"Code":)"), tooDeep}) {
    const auto result = dictionaryFor({502, body});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, SessionResponseError::Kind::responseBodyIsNotAJSONDictionary);
    EXPECT_EQ(httpCode(result.error().underlyingError()), 502);
  }
}

TEST_F(SessionTest, DecodesOnlyASuccessAndKeepsTheBodyOutOfItsErrors) {
  const auto tokenFor = [&](Answer answer) {
    server.script({std::move(answer)});
    return send(requestTo(server.url())).decoded([](std::string_view body) {
      return json::parse(body).at("Token").get<std::string>();
    });
  };
  EXPECT_EQ(*tokenFor({200, R"({"Token":"t"})"}), "t");

  const Error refused =
      tokenFor({401, R"({"Token":"t","Code":9001,"Error":"Verify"})"}).error().underlyingError();
  const auto& responseError = *refused.as<ResponseError>();
  EXPECT_EQ(responseError, (ResponseError{401, 9001, "Verify", responseError.underlyingError}));
  EXPECT_EQ(responseError.responseDictionary()->at("Token"), "t");
  EXPECT_NE(responseError.underlyingError->as<SessionResponseError>(), nullptr);

  const Error unreadable = tokenFor({200, R"({"Token":"secret)"}).error().underlyingError();
  EXPECT_THAT(unreadable.localizedDescription(), Not(HasSubstr("secret")));
}

TEST_F(SessionTest, NamesWhatWentWrongOnTheWire) {
  const std::pair<Answer, URLError> cases[]{
      {Answer::truncated(), URLError::networkConnectionLost},
      {Answer::hangUp(), URLError::networkConnectionLost},
      {Answer::raw("HTTP/1.1 200 OK\r\nContent-Ty"), URLError::networkConnectionLost},
      {Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"),
       URLError::networkConnectionLost},
      {Answer::raw("SSH-2.0-server\r\n"), URLError::badServerResponse},
  };
  for (const auto& [given, expected] : cases) {
    server.script({given});
    const SessionAnswer answer = send(requestTo(server.url(), HTTPMethod::post));
    EXPECT_EQ(errorOf(answer), Error(expected)) << *given.rawBytes;
    EXPECT_EQ(answer.task->response(), nullptr);
  }
  EXPECT_EQ(errorOf(send(requestTo(test::ClosedPort().url()))), Error(URLError::cannotConnectToHost));
  holdEveryRequest();
  EXPECT_EQ(errorOf(send(requestTo(server.url(), HTTPMethod::get, nullptr, 50ms))),
            Error(URLError::timedOut));
}

TEST_F(SessionTest, RepeatsALostGetButNeverAPostThatMayHaveArrived) {
  server.script({Answer::truncated(), {}, Answer::hangUp()});
  EXPECT_TRUE(send(requestTo(server.url())).body);

  // On the reused connection, where libcurl would repeat it by itself.
  const auto error = errorOf(send(requestTo(server.url(), HTTPMethod::post, {{"Amount", 5}})));
  ASSERT_EQ(error, Error(URLError::networkConnectionLost));
  EXPECT_FALSE(isSafeToRepeat(*error));
  EXPECT_THAT(server.requests(), SizeIs(3));
}

TEST_F(SessionTest, PostsAfterTheServerHasClosedAnIdleConnection) {
  send(requestTo(server.url()));
  server.closeConnections();
  EXPECT_EQ(errorOf(send(requestTo(server.url(), HTTPMethod::post))), std::nullopt);
}

TEST_F(SessionTest, BacksOffInTheBackgroundAndThenGivesUp) {
  const auto clock = std::make_shared<test::TestClock>();
  const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  server.script({{503}});
  session->request({HTTPMethod::get, server.url(), nullptr, test::patience, RetryMode::background}, nullptr,
                   answers);

  std::size_t attempts = 0;
  for (const auto delay : {500ms, 1000ms, 2000ms}) {
    clock->waitForAlarms(1);
    clock->advance(delay - 1ms);
    clock->waitForAlarms(1);
    EXPECT_THAT(server.requests(), SizeIs(++attempts));
    clock->advance(1ms);
  }
  EXPECT_EQ(answers.waitForFirst().task->response()->statusCode, 503);
  EXPECT_THAT(server.requests(), SizeIs(4));
}

TEST_F(SessionTest, CancelsBeforeDuringAndBetweenAttempts) {
  const auto clock = std::make_shared<test::TestClock>();
  const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  const Recorder<DataTaskPtr> tasks;
  const test::ClosedPort closed;
  holdEveryRequest();

  session->request(
      requestTo(server.url()), [](const DataTaskPtr& task) { task->cancel(); }, answers);
  session->request(requestTo(server.url()), tasks, answers);
  session->request(requestTo(closed.url()), tasks, answers);
  held.waitFor(1);
  clock->waitForAlarms(1);
  for (int round = 0; round < 2; ++round) {
    for (const DataTaskPtr& task : tasks.values()) task->cancel();
  }

  for (const SessionAnswer& answer : answers.waitFor(3))
    EXPECT_EQ(errorOf(answer), Error(URLError::cancelled));
  EXPECT_THAT(server.requests(), SizeIs(1));
  clock->waitForAlarms(0);
}

TEST_F(SessionTest, RunsCallsSideBySideAndEndsThemAfterTheSessionIsDropped) {
  constexpr std::size_t count = 40;
  server.handleLater([held = held](const ReceivedRequest& request, const HTTPSServer::Respond& respond) {
    held([=](const Answer&) { respond({200, request.path}); });
  });
  for (std::size_t i = 0; i < count; ++i)
    session->request(requestTo(server.url() + "/" + std::to_string(i)), nullptr, answers);
  session.reset();
  for (const auto& respond : held.waitFor(count)) respond({});

  for (const SessionAnswer& answer : answers.waitFor(count))
    EXPECT_EQ(server.url() + answer.body.value_or("failed"), answer.task->originalRequest().url);
}

TEST_F(SessionTest, VerifiesCertificateAndNameUnlessPinningIsOff) {
  for (const Certificate fault :
       {Certificate::selfSigned, Certificate::forAnotherHost, Certificate::expired}) {
    const HTTPSServer impostor(fault);
    session->setChallenge(true, nullptr);
    EXPECT_TRUE(send(requestTo(impostor.url())).body);

    // Neither the connection that is open nor a matching pin excuses the fault.
    session->setChallenge(false, std::make_shared<PinningValidator>(std::vector<PinnedDomain>{
                                     {"127.0.0.1", false, {impostor.publicKeyPin()}}}));
    const SessionRequest request = requestTo(impostor.url());
    EXPECT_EQ(errorOf(send(request)), Error(URLError::serverCertificateUntrusted));
    EXPECT_TRUE(session->failsTLS(request));
    EXPECT_THAT(impostor.requests(), SizeIs(1));
  }
}

TEST_F(SessionTest, TrustsOnlyTheSystemsAuthoritiesByDefault) {
  const auto scope = platform::overrideDependency<CertificateAuthoritiesKey>(std::nullopt);
  session = SessionFactory().createSessionInstance({});
  EXPECT_EQ(errorOf(send(requestTo(server.url()))), Error(URLError::serverCertificateUntrusted));
}

TEST_F(SessionTest, SendsNothingToAServerWithTheWrongKey) {
  const HTTPSServer other;
  EXPECT_TRUE(send(requestTo(server.url("bad"))).body);
  session->setChallenge(
      false, std::make_shared<PinningValidator>(std::vector<PinnedDomain>{
                 {"tavoro.localhost", true, {other.publicKeyPin()}},
                 {"good.tavoro.localhost", false, {other.publicKeyPin(), server.publicKeyPin()}}}));

  for (const char* label : {"bad", "BAD"}) {
    const SessionRequest request = requestTo(server.url(label));
    EXPECT_EQ(errorOf(send(request)), Error(URLError::serverCertificateUntrusted));
    EXPECT_THAT(session->failsTLS(request), testing::Optional(HasSubstr("pinned")));
  }
  EXPECT_THAT(server.requests(), SizeIs(1));

  for (const char* label : {"good", ""}) {
    const SessionRequest request = requestTo(server.url(label));
    EXPECT_TRUE(send(request).body);
    EXPECT_FALSE(session->failsTLS(request));
  }
}

TEST_F(SessionTest, UploadsPacketsWithProgress) {
  const test::TemporaryFolder folder;
  const std::string data(3'000'000, 'd');
  const Recorder<Progress> progress;
  EXPECT_TRUE(
      upload(PacketUpload{{'k', 0, 'k'}, folder.write("data", data), platform::Data()}, progress).body);

  const ReceivedRequest got = server.requests().at(0);
  EXPECT_THAT(*got.header("Content-Type"), testing::StartsWith("multipart/form-data; boundary="));
  const auto packet = [](const std::string& name, const std::string& content) {
    return "name=\"" + name + "\"; filename=\"" + name +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--";
  };
  for (const std::string& part :
       {std::string("name=\"Name\"\r\n\r\nreport\r\n"), std::string("name=\"Part\"\r\n\r\n2\r\n"),
        packet("KeyPackets", {'k', 0, 'k'}), packet("DataPacket", data), packet("Signature", "")})
    EXPECT_TRUE(got.body.contains(part)) << part.substr(0, 40);

  ASSERT_GT(progress.values().size(), 1);
  EXPECT_EQ(progress.values().back().completedUnitCount, got.body.size());
  EXPECT_EQ(progress.values().back().totalUnitCount, got.body.size());
}

TEST_F(SessionTest, UploadsFilesUnderTheirFieldNames) {
  const test::TemporaryFolder folder;
  upload(FileUpload{{"Log", folder.write("app.log", "lines")}});
  EXPECT_THAT(server.requests().at(0).body,
              testing::AllOf(HasSubstr(R"(name="Log"; filename="app.log")"), HasSubstr("\r\n\r\nlines\r\n")));
}

TEST_F(SessionTest, SendsNoUploadWithAFileMissing) {
  EXPECT_EQ(errorOf(upload(FileUpload{{"Log", "/no/such/file"}})), Error(URLError::fileDoesNotExist));
  EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(SessionTest, DownloadsBesideWhatIsThere) {
  const test::TemporaryFolder folder;
  const std::string content(2'000'000, 'c');
  const path existing = folder.write("list.txt", "mine");
  server.script({Answer::truncated(),
                 {200, content, {{"Content-Disposition", "attachment; filename=../list.txt"}}},
                 {200, ""}});

  EXPECT_EQ(download("/x", folder.path()), folder / "list (2).txt");
  EXPECT_TRUE(test::contentOf(folder / "list (2).txt") == content);
  EXPECT_EQ(test::contentOf(existing), "mine");
  EXPECT_EQ(download("/empty", folder / "new"), folder / "new/empty");
}

TEST_F(SessionTest, AFailedDownloadLeavesNoFile) {
  const test::TemporaryFolder folder;
  server.script(
      {{404, R"({"Code":2501,"Error":"Gone"})"}, {404, std::string(65 << 20, ' ')}, Answer::truncated()});
  EXPECT_EQ(download("/x", folder.path()), failure(Error(ResponseErrorDomains::withResponseCode, 2501)));
  EXPECT_EQ(download("/x", folder.path()), failure(URLError::badServerResponse));
  EXPECT_EQ(download("/x", folder.path()), failure(URLError::networkConnectionLost));
  EXPECT_TRUE(is_empty(folder.path()));
  EXPECT_EQ(download("/x", folder.write("file", "")), failure(URLError::cannotWriteToFile));
}

}  // namespace
}  // namespace tavoro::transport
