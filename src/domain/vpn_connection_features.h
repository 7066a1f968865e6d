#pragma once

#include <optional>
#include <string>

#include "domain/blockwell_type.h"
#include "domain/nat_type.h"

namespace tavoro::domain {

/// The options that travel with a connection and that the server applies.
struct VPNConnectionFeatures {
  BlockwellType blockwell = BlockwellType::off;
  bool vpnPacer = false;
  /// The label of the endpoint to leave through.
  std::optional<std::string> bouncing;
  NATType natType = defaultNATType;
  std::optional<bool> safeMode;
  std::optional<bool> portForwarding;

  VPNConnectionFeatures copyWithChanged(std::optional<std::string> newBouncing) const {
    VPNConnectionFeatures copy = *this;
    copy.bouncing = std::move(newBouncing);
    return copy;
  }

  static void codingFields(auto& self, auto& field) {
    field("BlockwellLevel", self.blockwell);
    field("SplitTCP", self.vpnPacer);
    field("Bouncing", self.bouncing);
    field("RandomNAT", self.natType, defaultNATType);
    field("SafeMode", self.safeMode);
    field("PortForwarding", self.portForwarding);
  }
  bool operator==(const VPNConnectionFeatures&) const = default;
};

}  // namespace tavoro::domain
