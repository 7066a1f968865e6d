#include "transport/pinning.h"

#include <algorithm>

#include "platform/coding/base64.h"
#include "transport/origin.h"

namespace tavoro::transport {
namespace {

bool isSHA256(const std::string& text) {
  const std::optional<platform::Data> hash = platform::decodeBase64(text);
  return hash && hash->size() == 32;
}

}  // namespace

PinningValidator::PinningValidator(std::vector<PinnedDomain> domains) : domains_(std::move(domains)) {
  for (PinnedDomain& pinned : domains_) {
    const Result<Origin> origin = Origin::of("https://" + pinned.domain);
    const bool isHostName = origin && pinned.domain.find_first_of("/*") == std::string::npos;
    if (!isHostName || pinned.publicKeyHashes.empty() ||
        !std::ranges::all_of(pinned.publicKeyHashes, isSHA256))
      throw Error("PinningError", 0, "The pins of \"" + pinned.domain + "\" are malformed");
    pinned.domain = origin->host;
  }
  std::ranges::sort(domains_, std::greater(), [](const auto& pinned) { return pinned.domain.size(); });
}

const PinnedDomain* PinningValidator::find(std::string_view host) const {
  const auto found = std::ranges::find_if(domains_, [&](const PinnedDomain& pinned) {
    return host == pinned.domain || (pinned.includeSubdomains && isSubdomain(host, pinned.domain));
  });
  return found == domains_.end() ? nullptr : &*found;
}

}  // namespace tavoro::transport
