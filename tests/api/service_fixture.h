#pragma once

#include <deque>
#include <map>

#include <gmock/gmock.h>

#include "api/errors.h"
#include "api/qx_api_service.h"
#include "support/credential_store.h"
#include "support/https_server.h"
#include "support/run_task.h"

namespace tavoro::api {

using nlohmann::json;
using testing::ElementsAre;
using testing::IsEmpty;

inline const std::string refreshPath = "/auth/v4/refresh";
inline const std::string sessionsPath = "/auth/v4/sessions";

/// An answer with this status and "Code".
test::Answer coded(int status, std::int64_t code, json details = nullptr);

/// What the sessions route and the refresh route answer.
test::Answer tokens(const std::string& accessToken, json more = json::object());

/// `answer` with the date 100.
test::Answer dated(test::Answer answer);

struct Application : APIServiceDelegate {
  std::string appVersion() override { return "linux-vpn@1.0"; }
  std::string userAgent() override { return ""; }
  std::string locale() override { return "de_CH"; }
  transport::HTTPHeaders additionalHeaders() override { return {{"x-a", "app"}, {"x-b", "app"}}; }
  void updateServerTime(std::int64_t secondsSince1970) override { serverTimes(secondsSince1970); }
  bool isReachable() override { return true; }

  test::Recorder<std::int64_t> serverTimes;
};

/// The outcomes of calls, as the code of the failure, or 1000 for a success.
using Codes = test::Recorder<std::int64_t>;

/// A real service, signed in as `user`, in front of a real server.
class ServiceTest : public testing::Test {
 protected:
  ServiceTest();

  /// The answers to `path` in order, and then the last one for ever. Any other path succeeds.
  void on(const std::string& path, std::deque<test::Answer> answers);

  /// Keeps the next request for `path` waiting; the recorder gets what answers it.
  test::Recorder<test::HTTPSServer::Respond> hold(const std::string& path);

  /// "<path> <header's value>" for each request so far, with "-" for a missing header.
  std::vector<std::string> traffic(std::string_view header = "Authorization") const;

  Result<json> call(Call description);
  Codes start(const std::string& path, Codes codes = {}, std::optional<AuthCredential> own = {});
  std::int64_t codeOf(const std::string& path) { return start(path).waitForFirst(); }

  const AuthCredential user{"uid", "old", "refresh-old", "Ann", "ann", "second", true};
  const platform::DependencyScope trust = test::trustTestAuthority();

 private:
  struct Routes {
    std::map<std::string, std::deque<test::Answer>> scripts;
    std::map<std::string, test::Recorder<test::HTTPSServer::Respond>> holds;
  };
  foundation::Atomic<Routes> routes_;

 protected:
  test::HTTPSServer server;
  std::shared_ptr<test::CredentialStore> store = std::make_shared<test::CredentialStore>();
  const std::shared_ptr<Application> application = std::make_shared<Application>();
  std::shared_ptr<QXAPIService> service;

  /// Replaces the service by one for this deployment.
  void connectTo(const transport::Environment& environment);
};

}  // namespace tavoro::api
