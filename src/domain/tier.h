#pragma once

#include <atomic>
#include <cstdint>

namespace tavoro::domain {

/// The tier number of the free plan.
inline std::atomic<std::int64_t> freeTier = 0;

}  // namespace tavoro::domain
