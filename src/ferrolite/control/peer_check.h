#pragma once

#include <string>

#include "platform/error/error.h"
#include "platform/xpc/peer.h"

namespace tavoro::ferrolite {

struct CodeSignatureError {
  std::string description;
};

Error toError(const CodeSignatureError& error);

/// Whether the peer's program is signed with exactly the certificate chain of this one. Throws
/// `CodeSignatureError` when either has no valid signature with certificates. Blocks while it reads both.
bool codeSignatureMatches(const platform::XPCPeer& peer);

}  // namespace tavoro::ferrolite
