/*
 * Holds a tunnel's transport, ports and feature switches as plain values that can be compared.
 * Each record names its fields in `codingFields`, and the settings hand over their features as one
 * nested field.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "domain/vpn_protocol.h"

namespace tavoro::domain {

struct TunnelFeatures {
  bool killSwitch = false;
  bool excludeLocalNetworks = false;

  // `self` binds to const and mutable records alike, so one list serves both. A new member must be
  // added here too, or visitors of the fields will miss it.
  static void codingFields(auto& self, auto& field) {
    field("killSwitch", self.killSwitch);
    field("excludeLocalNetworks", self.excludeLocalNetworks);
  }
  bool operator==(const TunnelFeatures&) const = default;
};

struct TunnelSettings {
  WireGuardTransport transport = WireGuardTransport::udp;
  std::vector<std::int64_t> ports;
  TunnelFeatures features;

  static void codingFields(auto& self, auto& field) {
    field("transport", self.transport);
    field("ports", self.ports);
    field("features", self.features);
  }
  bool operator==(const TunnelSettings&) const = default;
};

}  // namespace tavoro::domain
