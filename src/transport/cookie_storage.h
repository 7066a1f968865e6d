#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavoro::transport {

/// A session's cookies, in memory only. Safe from any thread. Hosts are spelled as in an `Origin`.
class HTTPCookieStorage {
 public:
  HTTPCookieStorage();
  ~HTTPCookieStorage();

  /// Stores "Set-Cookie" values as if `host` had sent them.
  void setCookies(const std::vector<std::string>& setCookies, const std::string& host);

  /// Replaces the cookies of `toHost` by those that `fromHost` would be sent.
  void mirror(const std::string& fromHost, const std::string& toHost);

  /// The libcurl share through which transfers use this storage. They must end before it does.
  void* share() const;

 private:
  struct Jar;
  std::unique_ptr<Jar> jar_;
};

}  // namespace tavoro::transport
