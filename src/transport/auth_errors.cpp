/*
 * Turns a failure of authentication into a code and into texts for the user and the log. For the
 * text, a message goes before the original error, and that before the fixed description of the
 * kind. The code knows no message and goes from the original error straight to the kind. toError
 * packs both results into the general Error.
 */
#include "transport/auth_errors.h"

#include <array>
#include <utility>

namespace tavoro::transport {
namespace {

struct KindTexts {
  std::string_view name;
  std::string_view description;
};

// The kind's number is the index, so the rows must keep the order of Kind: wrongPassword is 12 and
// finds the row at index 12. A new kind needs its row at the same position and a larger array.
constexpr std::array<KindTexts, 16> kindTexts{{
    {"externalAccountsNotSupported", "External accounts are not supported"},
    {"addressKeySetupError", "The address keys could not be set up"},
    {"networkingError", "The request failed"},
    {"apiMightBeBlocked", "The servers are unreachable"},
    {"parsingError", "The server's answer could not be read"},
    {"notImplementedYet", "This is not supported yet"},
    {"emptyAuthInfoResponse", "The server sent no authentication information"},
    {"emptyAuthResponse", "The server sent no authentication answer"},
    {"emptyServerSrpAuth", "The server's proof is missing"},
    {"emptyClientSrpAuth", "The client's proof is missing"},
    {"emptyUserInfoResponse", "The server sent no user information"},
    {"wrongServerProof", "The server's proof is wrong"},
    {"wrongPassword", "The password is wrong"},
    {"switchToSSOError", "This account signs in with single sign-on"},
    {"switchToSRPError", "This account signs in with a password"},
    {"insufficientFIDO2Details", "The security key's details are incomplete"},
}};

}  // namespace

std::int64_t AuthErrors::codeInNetworking() const {
  // Without an original error the code depends on the order of Kind, so moving an enumerator
  // changes the codes reported.
  return originalError ? originalError->bestShotAtReasonableErrorCode() : std::to_underlying(kind);
}

std::string AuthErrors::localizedDescription() const {
  if (!message.empty()) return message;
  if (originalError) return originalError->localizedDescription();
  return std::string(kindTexts.at(std::to_underlying(kind)).description);
}

std::string AuthErrors::description() const {
  const std::string name(kindTexts.at(std::to_underlying(kind)).name);
  // A kind with neither a message nor an original error is logged by its bare name, without the
  // fixed description.
  return message.empty() && !originalError ? name : name + "(" + localizedDescription() + ")";
}

Error toError(const AuthErrors& error) {
  return {"AuthErrors", error.codeInNetworking(), error.localizedDescription()};
}

}  // namespace tavoro::transport
