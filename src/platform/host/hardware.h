#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/data.h"

namespace tavoro::platform {

struct SysfsRootKey {
  using Value = std::filesystem::path;
  static Value liveValue() { return "/sys"; }
};

/// The firmware's name for the machine; the processor's architecture when it has none in ASCII.
std::string hardwareModelName();

/// The address of the first physical network interface by name, those on USB coming last.
std::optional<Data> primaryHardwareAddress();

}  // namespace tavoro::platform
