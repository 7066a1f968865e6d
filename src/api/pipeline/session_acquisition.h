#pragma once

#include <expected>
#include <optional>
#include <variant>

#include "api/credential_results.h"
#include "api/pipeline/service_state.h"

namespace tavoro::api {

struct Acquired {
  AuthCredential credential;
  /// False when it was stored already.
  bool isNew = false;
};
struct AcquiringError {
  /// Always has an underlying error.
  ResponseError error;
};
using SessionAcquisitionResult = std::variant<Acquired, AcquiringError, WrongConfigurationNoDelegate>;

/// The anti-abuse input of a request for a session.
transport::ChallengeProperties sessionChallenge(const ServiceState& service);

// These three are for a caller that holds the credential section.

AuthCredentialFetchingResult lookUpAuthCredential(const ServiceState& service);

/// Gets a session without a user, has it stored, and makes it current in place of the session `replacedUID`.
Task<SessionAcquisitionResult> acquireUnauthSession(CallChain& chain,
                                                    const transport::ChallengeProperties& challenge,
                                                    std::string replacedUID);

Task<SessionAcquisitionResult> fetchExistingOrAcquireNewUnauthCredentials(
    CallChain& chain, const transport::ChallengeProperties& challenge);

// These enter it themselves.

/// Nothing when there is none, and for a chain that can't wait for the section.
Task<std::optional<AuthCredential>> storedCredential(CallChain& chain);

/// Throws when no server answered.
Task<SessionAcquiringResult> acquireSessionIfNeeded(CallChain& chain,
                                                    transport::ChallengeProperties challenge);

Task<std::expected<Credential, ResponseError>> fetchCredentialLessSession(CallChain& chain);

}  // namespace tavoro::api
