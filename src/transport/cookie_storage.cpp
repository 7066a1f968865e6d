#include "transport/cookie_storage.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "transport/curl/handles.h"
#include "transport/origin.h"

namespace tavoro::transport {
namespace {

constexpr std::string_view httpOnlyMark = "#HttpOnly_";

/// A line of libcurl's cookie list, split as far as it has to be changed.
struct Cookie {
  static Cookie parse(std::string_view line) {
    if (line.starts_with(httpOnlyMark)) line.remove_prefix(httpOnlyMark.size());
    if (line.starts_with('.')) line.remove_prefix(1);
    const auto next = [&] {
      const std::string field(line.substr(0, line.find('\t')));
      line.remove_prefix(std::min(line.size(), field.size() + 1));
      return field;
    };
    return {next(), next() == "TRUE", next(), next(), next(), std::string(line)};
  }

  std::string line() const {
    return domain + (includesSubdomains ? "\tTRUE\t" : "\tFALSE\t") + path + '\t' + secure + '\t' + expires +
           '\t' + nameAndValue;
  }

  bool isSentTo(const std::string& host) const {
    return host == domain || (includesSubdomains && isSubdomain(host, domain));
  }

  Cookie movedTo(const std::string& host) const { return {host, false, path, secure, expires, nameAndValue}; }
  Cookie expired() const { return {domain, includesSubdomains, path, secure, "1", nameAndValue}; }

  std::string domain;
  bool includesSubdomains;
  std::string path;
  std::string secure;
  std::string expires;
  std::string nameAndValue;
};

std::vector<Cookie> cookiesIn(const curl::Easy& easy) {
  curl_slist* lines = nullptr;
  curl::check(curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &lines));
  const curl::List owner(lines);
  std::vector<Cookie> cookies;
  for (; lines != nullptr; lines = lines->next) cookies.push_back(Cookie::parse(lines->data));
  return cookies;
}

void store(const curl::Easy& easy, const std::string& line) {
  curl::set(easy, CURLOPT_COOKIELIST, line.c_str());
}

}  // namespace

struct HTTPCookieStorage::Jar {
  static void lock(CURL*, curl_lock_data part, curl_lock_access, void* jar) {
    static_cast<Jar*>(jar)->locks[part].lock();
  }
  static void unlock(CURL*, curl_lock_data part, void* jar) { static_cast<Jar*>(jar)->locks[part].unlock(); }

  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  curl::Share share = curl::makeShare();
  std::mutex editing;
  curl::Easy editor = curl::makeEasy();
};

HTTPCookieStorage::HTTPCookieStorage() : jar_(std::make_unique<Jar>()) {
  curl_share_setopt(share(), CURLSHOPT_LOCKFUNC, &Jar::lock);
  curl_share_setopt(share(), CURLSHOPT_UNLOCKFUNC, &Jar::unlock);
  curl_share_setopt(share(), CURLSHOPT_USERDATA, jar_.get());
  curl_share_setopt(share(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl::set(jar_->editor, CURLOPT_SHARE, share());
}

HTTPCookieStorage::~HTTPCookieStorage() = default;

void HTTPCookieStorage::setCookies(const std::vector<std::string>& setCookies, const std::string& host) {
  const curl::Easy parser = curl::makeEasy();
  for (std::string value : setCookies) {
    // libcurl lists no cookie without a domain. One that the value names itself comes later, and so prevails.
    value.insert(std::min(value.find(';'), value.size()), "; Domain=0.0.0.0");
    store(parser, "Set-Cookie: " + value);
  }
  const std::lock_guard lock(jar_->editing);
  for (const Cookie& cookie : cookiesIn(parser))
    store(jar_->editor, (cookie.isSentTo(host) ? cookie : cookie.movedTo(host)).line());
}

void HTTPCookieStorage::mirror(const std::string& fromHost, const std::string& toHost) {
  const std::lock_guard lock(jar_->editing);
  const std::vector<Cookie> cookies = cookiesIn(jar_->editor);
  std::vector<std::string> copies;
  for (const Cookie& cookie : cookies) {
    if (cookie.isSentTo(fromHost) && !cookie.isSentTo(toHost))
      copies.push_back(cookie.movedTo(toHost).line());
  }
  // What is up to date stays untouched, for the calls that go out meanwhile.
  for (const Cookie& cookie : cookies) {
    if (cookie.domain == toHost && !cookie.isSentTo(fromHost) && std::erase(copies, cookie.line()) == 0)
      store(jar_->editor, cookie.expired().line());
  }
  for (const std::string& copy : copies) store(jar_->editor, copy);
}

void* HTTPCookieStorage::share() const {
  return jar_->share.get();
}

}  // namespace tavoro::transport
