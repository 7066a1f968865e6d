#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "api/api_service.h"
#include "api/logging_delegate.h"
#include "foundation/atomic.h"
#include "transport/environment.h"

namespace tavoro::api {

struct ServiceState;

/// How a new service's session judges servers.
class PinningProvider {
 public:
  virtual ~PinningProvider() = default;

  /// Accepts any certificate.
  virtual bool noPinning() const = 0;
  virtual std::shared_ptr<const transport::PinningValidator> pinning() const = 0;
};

/// Answers from the static settings of `QXAPIService`.
class QXAPIServicePinningProviderWrapper final : public PinningProvider {
 public:
  bool noPinning() const override;
  std::shared_ptr<const transport::PinningValidator> pinning() const override;
};

class URLCacheInterface {
 public:
  virtual ~URLCacheInterface() = default;
  virtual void removeAllCachedResponses() = 0;
};

struct APIServiceOptions {
  /// Empty for a service that starts without a session.
  std::string sessionUID;
  std::shared_ptr<const transport::SessionFactoryInterface> sessionFactory =
      std::make_shared<transport::SessionFactory>();
  /// An application's own cache. The real session keeps none.
  std::shared_ptr<URLCacheInterface> cacheToClear;
  std::shared_ptr<const PinningProvider> pinningProvider =
      std::make_shared<QXAPIServicePinningProviderWrapper>();
  foundation::ChallengeParametersProvider challengeParametersProvider =
      foundation::ChallengeParametersProvider::empty();
};

/// The API service. Calls that are under way run to their end when it is dropped.
class QXAPIService final : public APIService {
 public:
  /// Whether sending a session without a user to a route that needs one is logged as an error.
  static inline std::atomic<bool> reportInvalidUnauthRequests = false;
  /// These two count at the moment a service is made.
  static inline std::atomic<bool> noPinning = false;
  static inline foundation::Atomic<std::shared_ptr<const transport::PinningValidator>> pinning;

  /// Stops the process unless `doh` is a `transport::DoH`.
  explicit QXAPIService(const std::shared_ptr<transport::DoHInterface>& doh, APIServiceOptions options = {});

  /// The environment's pins hold unless the pinning provider has some.
  explicit QXAPIService(const transport::Environment& environment, APIServiceOptions options = {});

  static std::shared_ptr<QXAPIService> createAPIService(const std::shared_ptr<transport::DoHInterface>& doh,
                                                        APIServiceOptions options = {});
  static std::shared_ptr<QXAPIService> createAPIService(const transport::Environment& environment,
                                                        APIServiceOptions options = {});

  /// These two ignore the options' `sessionUID`.
  static std::shared_ptr<QXAPIService> createAPIServiceWithoutSession(
      const std::shared_ptr<transport::DoHInterface>& doh, APIServiceOptions options = {});
  static std::shared_ptr<QXAPIService> createAPIServiceWithoutSession(
      const transport::Environment& environment, APIServiceOptions options = {});

  std::string sessionUID() const override;
  void setSessionUID(std::string uid) override;
  std::shared_ptr<transport::Session> getSession() const override;
  std::shared_ptr<transport::DoHInterface> dohInterface() const override;
  std::shared_ptr<transport::DoH> doh() const;
  void setDoh(std::shared_ptr<transport::DoH> doh);

  std::shared_ptr<AuthDelegate> authDelegate() const override;
  void setAuthDelegate(std::weak_ptr<AuthDelegate> delegate) override;
  std::shared_ptr<APIServiceDelegate> serviceDelegate() const override;
  void setServiceDelegate(std::weak_ptr<APIServiceDelegate> delegate) override;
  std::shared_ptr<HumanVerifyDelegate> humanDelegate() const override;
  void setHumanDelegate(std::weak_ptr<HumanVerifyDelegate> delegate) override;
  std::shared_ptr<transport::ForceUpgradeDelegate> forceUpgradeDelegate() const override;
  void setForceUpgradeDelegate(std::weak_ptr<transport::ForceUpgradeDelegate> delegate) override;
  std::shared_ptr<APIServiceLoggingDelegate> loggingDelegate() const;
  void setLoggingDelegate(std::weak_ptr<APIServiceLoggingDelegate> delegate);
  std::shared_ptr<MissingScopesDelegate> missingScopesDelegate() const;
  void setMissingScopesDelegate(std::weak_ptr<MissingScopesDelegate> delegate);

  foundation::ChallengeParametersProvider challengeParametersProvider() const override;
  void setChallengeParametersProvider(foundation::ChallengeParametersProvider provider) override;

  using APIService::acquireSessionIfNeeded;
  using APIService::fetchAuthCredentials;
  void acquireSessionIfNeeded(std::function<void(Result<SessionAcquiringResult>)> completion) override;
  void fetchAuthCredentials(std::function<void(AuthCredentialFetchingResult)> completion) override;
  Task<ResponseResult<Credential>> fetchCredentialForCredentialLessSession() override;

  /// What a 401 leads to: replaces the stored credential, unless it is newer than `failed` already. With
  /// `withUnsupportedUnauthenticatedSessions` any rejected session is a logout, and no failure is counted.
  Task<AuthCredentialRefreshingResult> refreshAuthCredential(
      AuthCredential failed, bool withUnsupportedUnauthenticatedSessions = false);

  void download(Download download, DownloadCompletion downloadCompletion) override;

 private:
  void startRequest(Call call, BodyDecoder decoder, JSONCompletion completion) override;
  void startUpload(Upload upload, BodyDecoder decoder, JSONCompletion completion) override;

  std::shared_ptr<ServiceState> state_;
};

}  // namespace tavoro::api
