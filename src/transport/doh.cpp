#include "transport/doh.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "platform/runtime/clock.h"
#include "transport/cookie_storage.h"
#include "transport/proxy_lookup.h"
#include "transport/response_error.h"
#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using Decision = std::function<void(bool sendAgain)>;

/// After this long, the API host gets another chance.
constexpr auto proxyLifetime = std::chrono::minutes(30);

struct Proxy {
  std::string url;
  Origin origin;
};

Origin originOf(const std::string& url) {
  return valueOrThrow(Origin::of(url));
}

class DoHImplementation final : public DoH, public std::enable_shared_from_this<DoHImplementation> {
 public:
  DoHImplementation(ServerConfig config, std::shared_ptr<const PinningValidator> pinning)
      : config_(std::move(config)), apiHost_(originOf(config_.defaultHost)), ownHosts_{apiHost_} {
    for (const std::string& host : config_.otherHosts) ownHosts_.insert(originOf(host));
    std::ranges::for_each(config_.resolvers, originOf);
    resolverSession_->setChallenge(false, std::move(pinning));
  }

  const ServerConfig& config() const override { return config_; }
  std::string getSignUpString() const override { return config_.signupDomain; }
  std::optional<std::string> getProxyToken() const override { return config_.proxyToken; }

  DoHStatus status() const override {
    const std::lock_guard lock(mutex_);
    return status_;
  }

  void setStatus(DoHStatus status) override {
    std::unique_lock lock(mutex_);
    status_ = status;
    if (status == DoHStatus::forceAlternativeRouting && currentProxy() == nullptr)
      lookUp(std::move(lock), [](bool) {});
  }

  std::string getCurrentlyUsedHostUrl() const override {
    const std::lock_guard lock(mutex_);
    const Proxy* proxy = currentProxy();
    return (proxy != nullptr ? proxy->url : config_.defaultHost) + config_.defaultPath;
  }

  HTTPHeaders getUrlHeaders(const std::string& url) const override {
    const std::lock_guard lock(mutex_);
    if (!leadsToProxy(url)) return {};
    return {{std::string(dohHostHeader), apiHost_.host}};
  }

  bool isOwnHost(const std::string& url) const override {
    const Result<Origin> origin = Origin::of(url);
    const std::lock_guard lock(mutex_);
    const Proxy* proxy = currentProxy();
    return origin && (ownHosts_.contains(*origin) || (proxy != nullptr && proxy->origin == *origin));
  }

  void setUpCookieSynchronization(std::shared_ptr<HTTPCookieStorage> storage) override {
    const std::lock_guard lock(mutex_);
    std::erase_if(cookieStorages_, [](const auto& known) { return known.expired(); });
    cookieStorages_.push_back(storage);
    synchronizeCookies({});
  }

  bool errorIndicatesDoHSolvableProblem(const std::optional<Error>& error) const override {
    using enum URLError;
    // An answer's "Code" may be any number, that of a TLS failure included.
    if (!error || httpCode(*error)) return false;
    const auto is = [&](auto... kinds) { return ((*error == Error(kinds)) || ...); };
    return error->code() == tlsFailureCode || is(timedOut, cannotFindHost, cannotConnectToHost,
                                                 secureConnectionFailed, serverCertificateUntrusted);
  }

  void handleErrorResolvingProxyDomainAndSynchronizingCookiesIfNeeded(
      const std::string& host, const HTTPHeaders&, const std::optional<std::string>&,
      const HTTPURLResponse* response, const std::optional<Error>& error,
      foundation::CompletionBlockExecutor callCompletionBlockUsing, Decision completion) override {
    // A call that may have taken effect is not sent again, but the calls after it get the new host.
    const bool mayRepeat = error && isSafeToRepeat(*error);
    Decision decide = [=, completion = std::move(completion)](bool hasNewHost) {
      callCompletionBlockUsing.execute([=] { completion(hasNewHost && mayRepeat); });
    };
    if (response == nullptr && errorIndicatesDoHSolvableProblem(error)) return leave(host, std::move(decide));

    if (response != nullptr && !response->setCookies.empty()) {
      const std::lock_guard lock(mutex_);
      synchronizeCookies(leadsToProxy(host) ? response->setCookies : std::vector<std::string>());
    }
    decide(false);
  }

 private:
  /// Moves on from the host of `url`, which has failed. A call only ever moves forward, from the API host
  /// along the list of proxies, so it comes to an end however many others fail beside it.
  void leave(const std::string& url, Decision decide) {
    const Result<Origin> failed = Origin::of(url);
    std::unique_lock lock(mutex_);
    bool hasNewHost = false;
    if (failed == apiHost_) {
      hasNewHost = currentProxy() != nullptr;
      if (!hasNewHost && isEnabled()) return lookUp(std::move(lock), std::move(decide));
    } else if (failed) {
      const std::size_t position = std::ranges::find(proxies_, *failed, &Proxy::origin) - proxies_.begin();
      if (position == current_ && position < proxies_.size()) {
        ++current_;
        synchronizeCookies({});
      }
      hasNewHost = position < current_ && currentProxy() != nullptr;
    }
    lock.unlock();
    decide(hasNewHost);
  }

  /// Those who ask while a lookup is under way share its result.
  void lookUp(std::unique_lock<std::mutex> lock, Decision decide) {
    waiting_.push_back(std::move(decide));
    if (waiting_.size() > 1) return;
    lock.unlock();
    lookUpProxies(resolverSession_, config_, std::bind_front(&DoHImplementation::adopt, shared_from_this()));
  }

  void adopt(const std::vector<std::string>& urls) {
    std::unique_lock lock(mutex_);
    proxies_.clear();
    for (const std::string& url : urls) {
      Origin origin = originOf(url);
      if (origin == apiHost_ || std::ranges::count(proxies_, origin, &Proxy::origin) != 0) continue;
      everProxies_.insert(origin);
      proxies_.push_back({url, std::move(origin)});
    }
    current_ = 0;
    expiry_ = clock_->now() + proxyLifetime;
    synchronizeCookies({});

    const bool hasNewHost = currentProxy() != nullptr;
    const std::vector<Decision> waiting = std::exchange(waiting_, {});
    lock.unlock();
    for (const Decision& decide : waiting) decide(hasNewHost);
  }

  // The rest needs the lock.

  bool isEnabled() const {
    return status_ == DoHStatus::auto_ ? config_.enableDoh : status_ != DoHStatus::off;
  }

  const Proxy* currentProxy() const {
    if (current_ >= proxies_.size() || !isEnabled()) return nullptr;
    if (status_ != DoHStatus::forceAlternativeRouting && clock_->now() >= expiry_) return nullptr;
    return &proxies_[current_];
  }

  bool leadsToProxy(const std::string& url) const {
    if (everProxies_.empty()) return false;
    const Result<Origin> origin = Origin::of(url);
    return origin && everProxies_.contains(*origin);
  }

  /// The API host's cookies are the original, and the current proxy has a copy.
  void synchronizeCookies(const std::vector<std::string>& setThroughProxy) const {
    const Proxy* proxy = currentProxy();
    for (const auto& known : cookieStorages_) {
      const auto storage = known.lock();
      if (storage && !setThroughProxy.empty()) storage->setCookies(setThroughProxy, apiHost_.host);
      if (storage && proxy != nullptr) storage->mirror(apiHost_.host, proxy->origin.host);
    }
  }

  const ServerConfig config_;
  const Origin apiHost_;
  std::set<Origin> ownHosts_;
  const std::shared_ptr<platform::Clock> clock_ = platform::dependency<platform::ContinuousClockKey>();
  const std::shared_ptr<Session> resolverSession_ = SessionFactory().createSessionInstance({});

  mutable std::mutex mutex_;
  DoHStatus status_ = DoHStatus::auto_;
  /// From the last lookup. Those before `current_` have failed.
  std::vector<Proxy> proxies_;
  std::size_t current_ = 0;
  platform::Duration expiry_{};
  /// A call may still be on its way to a proxy that has been given up.
  std::set<Origin> everProxies_;
  std::vector<Decision> waiting_;
  std::vector<std::weak_ptr<HTTPCookieStorage>> cookieStorages_;
};

}  // namespace

std::shared_ptr<DoH> DoH::make(ServerConfig config, std::shared_ptr<const PinningValidator> pinning) {
  return std::make_shared<DoHImplementation>(std::move(config), std::move(pinning));
}

}  // namespace tavoro::transport
