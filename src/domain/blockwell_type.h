#pragma once

#include "platform/coding/raw_value.h"

namespace tavoro::domain {

/// What is blocked: nothing; malware; malware, ads and trackers.
enum class BlockwellType { off = 0, level1 = 1, level2 = 2 };

constexpr auto rawValues(BlockwellType) {
  return platform::rawIntegers({BlockwellType::off, BlockwellType::level1, BlockwellType::level2});
}

}  // namespace tavoro::domain
