#include <iterator>
#include <sstream>

#include "support/test_clock.h"
#include "transport/environment.h"
#include "transport/response_error.h"
#include "transport/wire_test.h"

namespace tavoro::transport {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::ClosedPort;
using test::HTTPSServer;
using test::Recorder;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class RoutingTest : public WireTest {
 protected:
  RoutingTest() { resolver.script({Answer::proxyRecords({proxy.url("proxy")})}); }

  void use(ServerConfig config, std::vector<PinnedDomain> pins = {}) {
    const Environment environment(std::move(config), std::move(pins));
    doh = environment.doh();
    session->setChallenge(false, environment.pinning());
    doh->setUpCookieSynchronization(session->sessionConfiguration().httpCookieStorage);
  }

  ServerConfig blockedConfig() const {
    return {.defaultHost = blocked.url("api"), .resolvers = {resolver.url()}};
  }

  void handOver(const std::string& url, const HTTPURLResponse* response, const std::optional<Error>& error,
                const Recorder<bool>& decisions) const {
    doh->handleErrorResolvingProxyDomainAndSynchronizingCookiesIfNeeded(
        url, {}, "session-uid", response, error, foundation::CompletionBlockExecutor::asyncMainExecutor(),
        decisions);
  }

  bool sendsAgainAfter(const std::string& url, const Error& error = URLError::timedOut) const {
    const Recorder<bool> decisions;
    handOver(url, nullptr, error, decisions);
    return decisions.waitForFirst();
  }

  /// Sends a call as the API service does, and returns the hosts that it went to.
  std::vector<std::string> call() const {
    std::vector<std::string> hosts;
    for (bool sendsAgain = true; sendsAgain;) {
      const std::string url = hosts.emplace_back(doh->getCurrentlyUsedHostUrl()) + "/route";
      SessionRequest request = requestTo(url);
      for (const auto& [name, value] : doh->getUrlHeaders(url)) request.setValue(name, value);
      const SessionAnswer answer = send(request);
      const Recorder<bool> decisions;
      handOver(url, answer.task->response(), errorOf(answer), decisions);
      sendsAgain = decisions.waitForFirst();
    }
    return hosts;
  }

  const ClosedPort blocked;
  HTTPSServer resolver;
  HTTPSServer proxy;
  std::shared_ptr<DoH> doh;
};

TEST_F(RoutingTest, CuresABlockedHostThroughTheFirstProxyThatWorks) {
  const ClosedPort dead;
  HTTPSServer brokenResolver;
  brokenResolver.script({{200, R"({"Status":0,"Answer":[5]})"}});
  resolver.script({Answer::proxyRecords({"https://a@b.example", "https://b.example/path", dead.url("dead"),
                                         dead.url("DEAD"), proxy.url("proxy")})});
  use({.defaultHost = blocked.url("api"), .resolvers = {brokenResolver.url(), resolver.url() + "/resolve"}});
  EXPECT_THAT(doh->getCurrentlyUsedUrlHeaders(), IsEmpty());

  EXPECT_THAT(call(), ElementsAre(blocked.url("api"), dead.url("dead"), proxy.url("proxy")));
  EXPECT_THAT(call(), ElementsAre(proxy.url("proxy")));
  EXPECT_EQ(proxy.requests().at(0).header(dohHostHeader), "api.tavoro.localhost");

  ASSERT_THAT(resolver.requests(), SizeIs(1));
  const test::ReceivedRequest query = resolver.requests()[0];
  EXPECT_EQ(query.path + "?" + query.query, "/resolve?name=proxies.tavoro.example&type=TXT");
  EXPECT_THAT(query.headers,
              ElementsAre(testing::Pair("Accept", "application/dns-json"), testing::Key("Host")));
}

TEST_F(RoutingTest, ReturnsToTheAPIHostWhenNoProxyHelps) {
  const ClosedPort dead;
  resolver.script(
      {Answer::proxyRecords({dead.url(), blocked.url("api")}), {200, R"({"Status":3})"}, {500, ""}});
  use(blockedConfig());
  EXPECT_THAT(call(), ElementsAre(blocked.url("api"), dead.url()));
  EXPECT_THAT(call(), ElementsAre(blocked.url("api")));
  EXPECT_THAT(call(), ElementsAre(blocked.url("api")));
  EXPECT_THAT(resolver.requests(), SizeIs(3));
}

TEST_F(RoutingTest, ConcurrentFailuresShareOneLookupAndCostOneProxy) {
  const Recorder<HTTPSServer::Respond> held;
  resolver.handleLater([held](const auto&, HTTPSServer::Respond respond) { held(std::move(respond)); });
  use(blockedConfig());
  const Recorder<bool> decisions;
  for (int i = 0; i < 20; ++i) handOver(blocked.url("api"), nullptr, URLError::timedOut, decisions);
  held.waitForFirst()(Answer::proxyRecords({"https://one.example", "https://two.example"}));
  EXPECT_THAT(decisions.waitFor(20), testing::Each(true));

  for (const std::string& late :
       {blocked.url("api"), std::string("https://one.example/a"), std::string("https://one.example/b")})
    EXPECT_TRUE(sendsAgainAfter(late));
  EXPECT_EQ(doh->getCurrentlyUsedHostUrl(), "https://two.example");
  EXPECT_THAT(doh->getUrlHeaders("https://one.example/on-its-way"), SizeIs(1));
  EXPECT_THAT(resolver.requests(), SizeIs(1));
}

TEST_F(RoutingTest, LeavesAloneWhatAProxyCannotCure) {
  use(blockedConfig());
  for (const URLError error :
       {URLError::cancelled, URLError::notConnectedToInternet, URLError::networkConnectionLost})
    EXPECT_FALSE(sendsAgainAfter(blocked.url("api"), error));
  EXPECT_FALSE(sendsAgainAfter("https://elsewhere.example"));
  EXPECT_FALSE(doh->errorIndicatesDoHSolvableProblem(Error(ResponseError{422, tlsFailureCode})));
  doh->setStatus(DoHStatus::off);
  EXPECT_FALSE(sendsAgainAfter(blocked.url("api")));

  ServerConfig disabled = blockedConfig();
  disabled.enableDoh = false;
  use(disabled);
  EXPECT_FALSE(sendsAgainAfter(blocked.url("api")));
  EXPECT_THAT(resolver.requests(), IsEmpty());

  doh->setStatus(DoHStatus::on);
  EXPECT_TRUE(sendsAgainAfter(blocked.url("api"), Error("APIService", tlsFailureCode)));
}

TEST_F(RoutingTest, SwitchesButDoesNotRepeatAPostThatMayHaveArrived) {
  use(blockedConfig());
  EXPECT_FALSE(
      sendsAgainAfter(blocked.url("api"), urlError(URLError::timedOut, {}, /*isSafeToRepeat=*/false)));
  EXPECT_EQ(doh->getCurrentlyUsedHostUrl(), proxy.url("proxy"));
}

TEST_F(RoutingTest, GivesTheAPIHostAnotherChanceUnlessRoutingIsForced) {
  const auto clock = std::make_shared<test::TestClock>();
  const auto scope = platform::overrideDependency<platform::ContinuousClockKey>(clock);
  ServerConfig config = blockedConfig();
  config.defaultPath = "/api";
  use(config);
  doh->setStatus(DoHStatus::forceAlternativeRouting);
  resolver.waitForRequests(1);
  EXPECT_TRUE(sendsAgainAfter(blocked.url("api")));

  clock->advance(30min);
  EXPECT_EQ(doh->getCurrentlyUsedHostUrl(), proxy.url("proxy") + "/api");
  doh->setStatus(DoHStatus::on);
  EXPECT_EQ(doh->getCurrentlyUsedHostUrl(), blocked.url("api") + "/api");
}

TEST_F(RoutingTest, AProxyMustMeetThePinsOfTheAPIHost) {
  const HTTPSServer impostor;
  resolver.script(
      {Answer::proxyRecords({impostor.url("impostor"), impostor.url("dns"), proxy.url("proxy")})});
  use(blockedConfig(), {{"api.tavoro.localhost", false, {proxy.publicKeyPin()}},
                        {"dns.tavoro.localhost", false, {impostor.publicKeyPin()}}});
  EXPECT_THAT(call(), ElementsAre(blocked.url("api"), impostor.url("impostor"), impostor.url("dns"),
                                  proxy.url("proxy")));

  SessionRequest relabelled = requestTo(impostor.url("impostor"));
  relabelled.setValue(dohHostHeader, "api.tavoro.localhost");
  relabelled.setValue(dohHostHeader, "unpinned.example");
  EXPECT_EQ(errorOf(send(relabelled)), Error(URLError::serverCertificateUntrusted));
  EXPECT_THAT(impostor.requests(), IsEmpty());
  EXPECT_THAT(proxy.requests(), SizeIs(1));
}

TEST_F(RoutingTest, CookiesFollowTheCallsToAProxyAndBack) {
  HTTPSServer api;
  api.script({{.headers = {{"Set-Cookie", "Kept=1; Path=/; Secure; HttpOnly"},
                           {"Set-Cookie", "Dropped=1; Path=/"}}}});
  proxy.script({{.headers = {{"Set-Cookie", "Plain=2; Path=/"},
                             {"Set-Cookie", "Named=2; Domain=api.tavoro.localhost; Path=/"},
                             {"Set-Cookie", "Dropped=; Path=/; Max-Age=0"}}}});
  use({.defaultHost = api.url("api"), .resolvers = {resolver.url()}});
  const auto cookiesSentTo = [&](const HTTPSServer& server) {
    call();
    std::istringstream header(server.requests().back().header("Cookie").value_or("") + ";");
    return std::vector<std::string>(std::istream_iterator<std::string>(header), {});
  };
  using testing::UnorderedElementsAre;

  call();
  ASSERT_TRUE(sendsAgainAfter(api.url("api")));
  EXPECT_THAT(cookiesSentTo(proxy), UnorderedElementsAre("Kept=1;", "Dropped=1;"));
  EXPECT_THAT(cookiesSentTo(proxy), UnorderedElementsAre("Kept=1;", "Plain=2;", "Named=2;"));
  doh->setStatus(DoHStatus::off);
  EXPECT_THAT(cookiesSentTo(api), UnorderedElementsAre("Kept=1;", "Plain=2;", "Named=2;"));
}

TEST_F(RoutingTest, OwnHostsAreTheDeploymentsAndTheCurrentProxy) {
  use({.otherHosts = {"https://files.tavoro.example"}, .resolvers = {resolver.url()}});
  for (const char* own : {"https://API.tavoro.example:443/x", "https://files.tavoro.example/y"})
    EXPECT_TRUE(doh->isOwnHost(own)) << own;
  for (const char* foreign :
       {"http://api.tavoro.example", "https://api.tavoro.example:444",
        "https://api.tavoro.example.evil.example", "https://api.tavoro.example@evil.example"})
    EXPECT_FALSE(doh->isOwnHost(foreign)) << foreign;

  EXPECT_FALSE(doh->isOwnHost(proxy.url("proxy")));
  sendsAgainAfter("https://api.tavoro.example");
  EXPECT_TRUE(doh->isOwnHost(proxy.url("proxy")));
  EXPECT_THAT(doh->getUrlHeaders("https://evil.example"), IsEmpty());
  EXPECT_THROW(Environment({.resolvers = {"http://dns.example"}}), Error);
}

}  // namespace
}  // namespace tavoro::transport
