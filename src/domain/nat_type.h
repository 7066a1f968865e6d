/*
 * Converts the two NAT types to integer raw values and to a boolean and back, with the strict type
 * as the default.
 */
#pragma once

#include "platform/coding/raw_value.h"

namespace tavoro::domain {

enum class NATType { strictNAT = 0, moderateNAT = 1 };

constexpr auto rawValues(NATType) {
  return platform::rawIntegers({NATType::strictNAT, NATType::moderateNAT});
}

inline constexpr NATType defaultNATType = NATType::strictNAT;

/// Whether the mapping of local addresses is randomised.
constexpr bool flag(NATType type) {
  // The flag runs opposite to the raw value: `strictNAT` is 0 but gives true.
  return type == NATType::strictNAT;
}

// The inverse of `flag`, so a type converted there and back stays the same.
constexpr NATType natTypeFromFlag(bool flag) {
  return flag ? NATType::strictNAT : NATType::moderateNAT;
}

}  // namespace tavoro::domain
