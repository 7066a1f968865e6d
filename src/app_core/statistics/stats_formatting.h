#pragma once

#include <cstdint>
#include <string>

// Numbers are written the way of the user's first language.
namespace tavoro::app_core {

struct BlockwellStatsNumberFormatter {
  /// The magnitude of `count` in at most three digits and one decimal: "999", "12.3 K", "1 M".
  static std::string string(std::int64_t count);
};

/// A file size in powers of 1000: "0 bytes", "3 kB", "1.2 MB", "1.23 GB".
std::string byteCountText(std::uint64_t bytes);

}  // namespace tavoro::app_core
