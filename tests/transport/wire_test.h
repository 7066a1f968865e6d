/*
 * Turns a session's callback interface into a blocking call for tests, and unpacks the error
 * beneath a failed answer.
 */
#pragma once

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "support/https_server.h"
#include "support/waiting.h"
#include "transport/session.h"
#include "transport/url_error.h"

namespace tavoro::transport {

/// A real session that trusts the test servers.
class WireTest : public testing::Test {
 protected:
  static SessionRequest requestTo(const std::string& url, HTTPMethod method = HTTPMethod::get,
                                  const nlohmann::json& parameters = nullptr,
                                  platform::Duration timeout = test::patience) {
    return {method, url, parameters, timeout, RetryMode::userInitiated};
  }

  SessionAnswer send(const SessionRequest& request) const {
    const test::Recorder<SessionAnswer> answers;
    session->request(request, nullptr, answers);
    return answers.waitForFirst();
  }

  // Nothing means that the answer has a body, so a test can compare the result directly with an
  // expected error.
  static std::optional<Error> errorOf(const SessionAnswer& answer) {
    if (answer.body) return std::nullopt;
    return answer.body.error().underlyingError();
  }

  // Declared before the session, so that the trust is already in place when the session is created
  // and ends after the fixture has released it.
  const platform::DependencyScope trust = test::trustTestAuthority();
  std::shared_ptr<Session> session = SessionFactory().createSessionInstance({});
};

}  // namespace tavoro::transport
