#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dependencies/dependencies.h"
#include "platform/system/file_descriptor.h"
#include "support/certificates.h"
#include "transport/http.h"

namespace tavoro::test {

struct ReceivedRequest {
  /// In capitals.
  std::string method;
  /// As sent, still percent-encoded.
  std::string path;
  std::string query;
  transport::HTTPHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    return transport::headerValue(headers, name);
  }
};

/// `Answer{401, R"({"Code": 401})"}`, or one of the faulty ones.
struct Answer {
  int status = 200;
  std::string body = R"({"Code":1000})";
  std::vector<std::pair<std::string, std::string>> headers;
  /// Sent instead of all the above, after which the connection is closed.
  std::optional<std::string> rawBytes;

  static Answer raw(std::string bytes) { return {.rawBytes = std::move(bytes)}; }
  static Answer hangUp() { return raw(""); }
  /// Announces more of a body than it sends.
  static Answer truncated() { return raw("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n{\"Code\":1000}"); }
  /// A resolver's answer that names these servers as proxies.
  static Answer proxyRecords(const std::vector<std::string>& urls);
};

/// An HTTP/1.1 server over TLS on a free port of 127.0.0.1, with keep-alive:
///
///     const auto trust = trustTestAuthority();  // before a session or an environment is made
///     HTTPSServer server;
///     server.script({{401, "{}"}, {}});
///     ... call server.url() + "/path" ...
///     EXPECT_EQ(server.requests().at(1).header("Authorization"), "Bearer new");
///
/// Each connection has a thread, on which the handler runs: handlers run side by side. Safe from any thread.
class HTTPSServer {
 public:
  /// Sends the answer: once, from any thread, at any time. It does nothing once the server is gone.
  using Respond = std::function<void(Answer answer)>;

  /// Answers `Answer{}` until it is told otherwise.
  explicit HTTPSServer(Certificate certificate = Certificate::trusted);
  /// Drops the connections and waits for the handlers.
  ~HTTPSServer();

  // Each of these replaces the one before.
  void handle(std::function<Answer(const ReceivedRequest&)> handler);
  /// A request that is never responded to stays open.
  void handleLater(std::function<void(const ReceivedRequest&, Respond)> handler);
  /// The answers in order, and then the last one for ever.
  void script(std::vector<Answer> answers);

  /// "https://127.0.0.1:<port>", or with a label "https://<label>.tavoro.localhost:<port>".
  std::string url(std::string_view label = {}) const;
  const std::string& publicKeyPin() const;

  /// A request is recorded before its handler runs.
  std::vector<ReceivedRequest> requests() const;
  std::vector<ReceivedRequest> waitForRequests(std::size_t count) const;
  void stopRecording();

  /// How many connections it has accepted.
  std::size_t connectionCount() const;
  /// As a server does after its keep-alive time. Returns once they are closed.
  void closeConnections();
  /// What later connections are shown, as when someone steps in between. `publicKeyPin` stays the first
  /// key's.
  void present(Certificate certificate);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// A port of 127.0.0.1 that refuses connections: a blocked host.
class ClosedPort {
 public:
  ClosedPort();
  std::string url(std::string_view label = {}) const;

 private:
  platform::FileDescriptor socket_;
};

/// Sessions made within the scope trust the test servers, and nothing else.
platform::DependencyScope trustTestAuthority();

}  // namespace tavoro::test
