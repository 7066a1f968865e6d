/*
 * Keeps credentials in a map by session, guarded as one atomic value, and records each callback as
 * a text. The map changes before the event is recorded, so a test that has waited for an event
 * finds the map up to date.
 */
#pragma once

#include <map>
#include <string>

#include "api/delegates.h"
#include "foundation/atomic.h"
#include "support/waiting.h"

namespace tavoro::test {

/// An auth delegate that keeps its credentials in memory.
class CredentialStore final : public api::AuthDelegate {
 public:
  // Replaces the session's earlier credential. It records no event, so a test can use it to set up
  // a session unnoticed.
  void put(const transport::AuthCredential& credential) {
    credentials_.mutate([&](auto& all) { all[credential.sessionID] = credential; });
  }

  std::optional<transport::AuthCredential> storedCredential(const std::string& sessionUID) override {
    return credentials_.transform([&](const auto& all) {
      return all.contains(sessionUID) ? std::optional(all.at(sessionUID)) : std::nullopt;
    });
  }

  void storeNewSession(const transport::Credential& credential) override {
    put(transport::AuthCredential::from(credential));
    events("new " + credential.UID);
  }

  void storeRefreshedCredential(const transport::Credential& credential,
                                const std::string& sessionUID) override {
    // Filed under the credential's own session ID, while the event names the `sessionUID` passed
    // in.
    put(transport::AuthCredential::from(credential));
    events("refreshed " + sessionUID);
  }

  void authenticatedSessionEnded(const std::string& sessionUID) override { end("logged out ", sessionUID); }
  void unauthenticatedSessionEnded(const std::string& sessionUID) override { end("ended ", sessionUID); }

  /// What the service has told it, each with the session's UID.
  Recorder<std::string> events;

 private:
  void end(const std::string& event, const std::string& sessionUID) {
    // An unknown session is no error, and its event is recorded all the same.
    credentials_.mutate([&](auto& all) { all.erase(sessionUID); });
    events(event + sessionUID);
  }

  foundation::Atomic<std::map<std::string, transport::AuthCredential>> credentials_;
};

}  // namespace tavoro::test
