#pragma once

#include <string>

namespace tavoro::platform {

/// A network interface, known by its name: one that is deleted and made again is the same interface.
struct NWInterface {
  enum class InterfaceType { other, wifi, cellular, wiredEthernet, loopback };

  const std::string& description() const { return name; }
  bool operator==(const NWInterface&) const = default;

  std::string name;
  InterfaceType type = InterfaceType::other;
};

}  // namespace tavoro::platform
