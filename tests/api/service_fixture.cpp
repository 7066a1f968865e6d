/*
 * Answers a test's requests from per-path scripts and holds, and points a service under test at
 * that server. A request first takes a waiting hold for its path, otherwise the front of that
 * path's script. The server's threads and the test share both maps through `routes_`, so `on` and
 * `hold` have to run before the request they are meant for is sent. `call` blocks until the
 * outcome arrives, while `start` returns at once with a recorder to wait on.
 */
#include "api/service_fixture.h"

namespace tavoro::api {

test::Answer coded(int status, std::int64_t code, json details) {
  return {status,
          json{{"Code", code}, {"Error", "text " + std::to_string(code)}, {"Details", details}}.dump()};
}

test::Answer tokens(const std::string& accessToken, json more) {
  more.update({{"Code", 1000},
               {"UID", "uid-" + accessToken},
               {"AccessToken", accessToken},
               {"RefreshToken", "refresh-" + accessToken},
               {"TokenType", "Bearer"},
               {"Scopes", {"vpn"}}});
  return {200, more.dump()};
}

test::Answer dated(test::Answer answer) {
  answer.headers.emplace_back("Date", "Thu, 01 Jan 1970 00:01:40 GMT");
  return answer;
}

ServiceTest::ServiceTest() {
  server.handleLater([this](const test::ReceivedRequest& request, const test::HTTPSServer::Respond& respond) {
    routes_.mutate([&](Routes& routes) {
      // Extracting removes the hold, so a second request for the same path falls through to the
      // script.
      if (const auto held = routes.holds.extract(request.path)) return held.mapped()(respond);
      std::deque<test::Answer>& script = routes.scripts[request.path];
      respond(script.empty() ? test::Answer() : script.front());
      // The last answer stays in the script: {A, B} gives A, B, B and so on. A path without a
      // script gets a default answer.
      if (script.size() > 1) script.pop_front();
    });
  });
  store->put(user);
  connectTo(transport::Environment({.defaultHost = server.url(), .enableDoh = false}));
}

void ServiceTest::connectTo(const transport::Environment& environment) {
  service = std::make_shared<QXAPIService>(environment, APIServiceOptions{.sessionUID = user.sessionID});
  service->setAuthDelegate(store);
}

void ServiceTest::on(const std::string& path, std::deque<test::Answer> answers) {
  routes_.mutate([&](Routes& routes) { routes.scripts[path] = std::move(answers); });
}

test::Recorder<test::HTTPSServer::Respond> ServiceTest::hold(const std::string& path) {
  return routes_.mutate([&](Routes& routes) { return routes.holds[path]; });
}

std::vector<std::string> ServiceTest::traffic(std::string_view header) const {
  std::vector<std::string> lines;
  for (const auto& request : server.requests()) {
    lines.push_back(request.path + " " + request.header(header).value_or("-"));
  }
  return lines;
}

Result<json> ServiceTest::call(Call description) {
  const test::Recorder<Result<json>> results;
  service->request(std::move(description),
                   [results](const DataTaskPtr&, Result<json> result) { results(std::move(result)); });
  return results.waitForFirst();
}

Codes ServiceTest::start(const std::string& path, Codes codes, std::optional<AuthCredential> own) {
  service->request({.path = path, .customAuthCredential = std::move(own)},
                   [codes](const DataTaskPtr&, const Result<json>& result) {
                     codes(result ? 1000 : result.error().code());
                   });
  // The callback captured a copy of the recorder, so passing one recorder to several calls gathers
  // their outcomes together.
  return codes;
}

}  // namespace tavoro::api
