#pragma once

#include <memory>
#include <string>

#include "api/api.h"
#include "api/delegates.h"
#include "api/logging_delegate.h"
#include "api/pipeline/gate.h"
#include "api/verification_delegates.h"
#include "foundation/atomic.h"
#include "foundation/challenge.h"
#include "transport/doh.h"
#include "transport/force_upgrade_delegate.h"

// The pipeline is a set of coroutines that all run on the service's queue. What they take by reference
// belongs to the coroutine that awaits them.
namespace tavoro::api {

/// A service, as its calls share it.
struct ServiceState {
  template <class T>
  using Delegate = foundation::Atomic<std::weak_ptr<T>>;

  explicit ServiceState(std::shared_ptr<transport::Session> httpSession) : session(std::move(httpSession)) {}

  /// Makes `uid` the current session, unless the application has moved on from `expected` meanwhile.
  void replaceSessionUID(const std::string& expected, const std::string& uid) {
    sessionUID.mutate([&](std::string& current) {
      if (current == expected) current = uid;
    });
  }

  const std::shared_ptr<transport::Session> session;
  /// A background queue, because the auth delegate reads a keychain.
  const platform::DispatchQueue queue = platform::DispatchQueue::background("tavoro.api.calls");

  // The application changes these from any thread.
  foundation::Atomic<std::string> sessionUID;
  foundation::Atomic<std::shared_ptr<transport::DoH>> doh;
  foundation::Atomic<foundation::ChallengeParametersProvider> challengeParametersProvider;
  Delegate<AuthDelegate> authDelegate;
  Delegate<APIServiceDelegate> serviceDelegate;
  Delegate<APIServiceLoggingDelegate> loggingDelegate;
  Delegate<HumanVerifyDelegate> humanDelegate;
  Delegate<MissingScopesDelegate> missingScopesDelegate;
  Delegate<transport::ForceUpgradeDelegate> forceUpgradeDelegate;

  // These are touched only on `queue`.
  /// Held for each look-up, acquisition and refresh, requests included, so that no two race.
  Gate credentialSection;
  Gate humanVerification;
  Gate deviceVerification;
  Gate scopeUnlock;
  bool isForceUpgradeUIPresented = false;
};

/// One call of the application's, with every request that is sent on its behalf.
struct CallChain : Gate::Visitor {
  explicit CallChain(ServiceState& state) : service(state) {}

  ServiceState& service;
};

struct PendingCall : QXResponseHandlerData {
  PendingCall(Call call, BodyDecoder bodyDecoder, std::int64_t retryBudget)
      : QXResponseHandlerData{std::move(call), retryBudget}, decoder(std::move(bodyDecoder)) {}

  /// Empty for a call that wants the dictionary.
  BodyDecoder decoder;
};

/// How a call ended. Where a decoder took the body, a success holds null.
struct Answer {
  std::optional<int> status() const { return statusCodeOf(task); }

  DataTaskPtr task;
  Result<nlohmann::json> result;
};

}  // namespace tavoro::api
