#pragma once

#include <compare>

namespace tavoro::platform {

struct OperatingSystemVersion {
  int majorVersion = 0;
  int minorVersion = 0;
  int patchVersion = 0;

  auto operator<=>(const OperatingSystemVersion&) const = default;
};

/// The version of the platform layer, which callers test before they use its newer operations. It has nothing
/// to do with the kernel's.
struct SystemVersionKey {
  using Value = OperatingSystemVersion;
  static Value liveValue() { return {15, 0, 0}; }
};

bool isSystemVersionAtLeast(OperatingSystemVersion version);

}  // namespace tavoro::platform
