#pragma once

#include "api/credential_results.h"
#include "api/pipeline/service_state.h"

namespace tavoro::api {

/// Whether a call made with `own` must not be sent with `stored` instead.
inline bool isAnotherUser(const AuthCredential& own, const AuthCredential& stored) {
  return !own.userID.empty() && own.userID != stored.userID;
}

/// Gives the credential that succeeds `failed`, with at most three requests. `section` is the credential
/// section, which is released by the time it ends.
Task<AuthCredentialRefreshingResult> refreshAuthCredential(CallChain& chain, Gate::Pass section,
                                                           AuthCredential failed,
                                                           bool withUnsupportedUnauthenticatedSessions);

}  // namespace tavoro::api
