/*
 * Decides whether another process runs a program signed with the same certificates as this one, by
 * reading both executables and comparing their whole chains.
 */
#include "ferrolite/control/peer_check.h"

#include <fmt/core.h>

#include "platform/code_signing/code_signature.h"

namespace tavoro::ferrolite {
namespace {

platform::CertificateChain codeSigningCertificates(const auto& openExecutable) {
  platform::CertificateChain chain;
  try {
    // Opening happens inside the try, so a failure to open also becomes a CodeSignatureError.
    chain = platform::validatedCertificateChain(openExecutable());
  } catch (const Error& error) {
    throw Error(CodeSignatureError{fmt::format("{} ({})", error.localizedDescription(), error.code())});
  }
  // Two empty chains would compare as equal, so a missing chain must be an error.
  if (chain.empty()) throw Error(CodeSignatureError{"codeSigningCertificates: no certificates found"});
  return chain;
}

}  // namespace

Error toError(const CodeSignatureError& error) {
  return {"CodeSignatureError", 1, error.description};
}

bool codeSignatureMatches(const platform::XPCPeer& peer) {
  const platform::CertificateChain own = codeSigningCertificates(platform::openOwnExecutable);
  return own == codeSigningCertificates([&] { return peer.openExecutable(); });
}

}  // namespace tavoro::ferrolite
