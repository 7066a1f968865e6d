#pragma once

#include "api/pipeline/service_state.h"

// The road of a request: credential, sending, alternative routing, the 401, the answer's code.
namespace tavoro::api {

/// Sends `call` with its own credential, or else with the stored one.
Task<Answer> beginRequest(CallChain& chain, PendingCall call);

/// Sends `call` with the credential that it holds, or with none.
Task<Answer> performRequestHavingFetchedCredentials(CallChain& chain, PendingCall call);

/// The same for one of the service's own routes, whose answer is decoded into `value`.
template <class T>
Task<Answer> performRoute(CallChain& chain, const transport::Request& route, RetryMode retryPolicy,
                          T& value) {
  Call call{.method = route.method,
            .path = route.path,
            .parameters = route.calculatedParameters(),
            .headers = route.header,
            .authenticated = route.isAuth,
            .authRetry = false,
            .customAuthCredential = route.authCredential,
            .retryPolicy = retryPolicy};
  const auto decode = [&value](const platform::JSONDecoder& decoder, std::string_view body) {
    value = decoder.decode<T>(body);
  };
  return performRequestHavingFetchedCredentials(chain, PendingCall(std::move(call), decode, 0));
}

}  // namespace tavoro::api
