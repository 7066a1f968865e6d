#pragma once

#include <array>
#include <string>

#include "foundation/option_set.h"

namespace tavoro::domain {

/// What a logical server offers. Bits without a name are kept.
struct ServerFeature : foundation::OptionSet<ServerFeature> {
  static const ServerFeature zero, bastion, tor, p2p, streaming, ipv6, restricted;
  /// In bit order.
  static const std::array<ServerFeature, 6> allCases;

  /// `["tor", "streaming"]`. In both text forms a bit without a name is an empty text.
  std::string description() const;
  /// `free,tor,streaming`
  std::string commaSeparatedList(bool isFree) const;
};

inline constexpr ServerFeature ServerFeature::zero{};
inline constexpr ServerFeature ServerFeature::bastion = fromBitPosition(0);
inline constexpr ServerFeature ServerFeature::tor = fromBitPosition(1);
inline constexpr ServerFeature ServerFeature::p2p = fromBitPosition(2);
inline constexpr ServerFeature ServerFeature::streaming = fromBitPosition(3);
inline constexpr ServerFeature ServerFeature::ipv6 = fromBitPosition(4);
inline constexpr ServerFeature ServerFeature::restricted = fromBitPosition(5);
inline constexpr std::array<ServerFeature, 6> ServerFeature::allCases = {bastion,   tor,  p2p,
                                                                         streaming, ipv6, restricted};

}  // namespace tavoro::domain
