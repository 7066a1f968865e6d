/*
 * Turns feature bits into names for two text forms, a bracketed list with quotes and a plain
 * comma-separated one.
 */
#include "domain/server_feature.h"

#include <bit>

#include <fmt/ranges.h>

namespace tavoro::domain {
namespace {

std::vector<std::string_view> namesOf(ServerFeature features) {
  // Indexed by bit position, so the order must match the constants in the header: `streaming` is
  // bit 3 and stands at index 3.
  constexpr std::array byBit = {"bastion", "tor", "p2p", "streaming", "ipv6", "restricted"};
  std::vector<std::string_view> names;
  for (const ServerFeature feature : features.elements()) {
    // Counting the trailing zeros of a single bit gives its position: raw value 8 gives 3.
    const std::size_t bit = std::countr_zero(static_cast<std::uint64_t>(feature.rawValue));
    names.emplace_back(bit < byBit.size() ? byBit[bit] : "");
  }
  return names;
}

}  // namespace

std::string ServerFeature::description() const {
  return fmt::format("{}", namesOf(*this));
}

std::string ServerFeature::commaSeparatedList(bool isFree) const {
  std::vector<std::string_view> names = namesOf(*this);
  // "free" goes in front of the features, and stands alone when there are none.
  if (isFree) names.insert(names.begin(), "free");
  return fmt::to_string(fmt::join(names, ","));
}

}  // namespace tavoro::domain
