#include "api/credential_results.h"

#include "api/errors.h"

namespace tavoro::api {

std::optional<Error> toNSError(const AuthCredentialFetchingResult& result) {
  if (std::holds_alternative<Found>(result)) return std::nullopt;
  return tavoroCourierError(
      0, std::holds_alternative<NotFound>(result) ? "Empty token" : "AuthDelegate is required");
}

std::optional<transport::AuthCredential> authCredential(const SessionAcquiringResult& result) {
  if (const auto* fetched = std::get_if<SessionFetchedAndAvailable>(&result)) return fetched->credential;
  if (const auto* present = std::get_if<SessionAlreadyPresent>(&result)) return present->credential;
  return std::nullopt;
}

}  // namespace tavoro::api
