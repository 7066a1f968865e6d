#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavoro::transport {

struct PinnedDomain {
  std::string domain;
  bool includeSubdomains = false;
  /// Each is the SHA-256 of a SubjectPublicKeyInfo, in base64. The server's own key must be one of them.
  std::vector<std::string> publicKeyHashes;
};

/// Per-domain public-key pins, which a server must meet as well as passing the usual verification.
class PinningValidator {
 public:
  /// Throws for an entry that is malformed or has no pins, rather than leave its domain unprotected.
  explicit PinningValidator(std::vector<PinnedDomain> domains);

  /// The most specific entry that covers `host`, spelled as in an `Origin`; null for a host that is not
  /// pinned.
  const PinnedDomain* find(std::string_view host) const;

 private:
  std::vector<PinnedDomain> domains_;
};

}  // namespace tavoro::transport
