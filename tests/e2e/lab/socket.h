#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/network/endpoint.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::test {

enum class Host { laptop, internet };

/// A blocking socket on either host of the lab, so that one test plays both the application and the server. A
/// call throws when it fails, unless it gives a `Result`, and fails when patience runs out.
class Socket {
 public:
  struct Message {
    std::string text;
    platform::NWEndpoint sender;
  };

  /// Not yet bound. `type` is SOCK_STREAM or SOCK_DGRAM; `like` gives the address family.
  Socket(int type, const platform::NWEndpoint& like, Host host = Host::laptop);

  /// Bound, to a free port by default, and listening if it is a stream socket.
  static Socket server(int type, const std::string& address, std::uint16_t port = 0,
                       Host host = Host::internet);

  int descriptor() const { return descriptor_.get(); }
  platform::NWEndpoint local() const;
  platform::NWEndpoint peer() const;

  void bind(const platform::NWEndpoint& local) const;
  Result<> connect(const platform::NWEndpoint& to) const;
  Socket accept() const;

  void send(std::string_view text) const;
  void sendTo(const platform::NWEndpoint& to, std::string_view text) const;
  void finishSending() const;

  /// What has arrived on a stream; empty at its end.
  Result<std::string> receive() const;
  /// The rest of a stream, if it ends cleanly.
  Result<std::string> receiveAll() const;
  /// Whether the rest of a stream ends in a reset.
  bool isReset() const;
  Message receiveFrom() const;

  /// Whether a receive, or an accept, would not have to wait.
  bool isReadable() const;

  void close() { descriptor_ = {}; }
  void reset();

 private:
  explicit Socket(platform::FileDescriptor descriptor);

  platform::FileDescriptor descriptor_;
};

/// Both ends of a TCP connection from the test, on the laptop, to the internet.
struct Connection {
  static Connection to(const std::string& address, std::uint16_t port = 0);

  /// Whether bytes pass in both directions.
  bool works() const;

  Socket application;
  Socket server;
};

// Each of these sends something to the internet, has it answered, and names the interface that the server
// saw.
std::string routeOfTCP(const std::string& address, std::uint16_t port = 0);
std::string routeOfUDP(const std::string& address, std::uint16_t port = 0);
std::string routeOfDatagram(const Socket& application, const Socket& server);

/// `command` is given a URL to fetch, and must print what it gets.
std::string routeOfDownload(std::vector<std::string> command, const std::string& address);

}  // namespace tavoro::test
