#pragma once

#include <variant>

#include "domain/blockwell_type.h"
#include "domain/connection_protocol.h"
#include "domain/nat_type.h"

namespace tavoro::domain {

/// The switch named by `Tag`, with the position that it is turned to.
template <class Tag>
struct SwitchChange {
  bool value;
  bool operator==(const SwitchChange&) const = default;
};

using KillSwitchChange = SwitchChange<struct KillSwitchTag>;
using AllowLANChange = SwitchChange<struct AllowLANTag>;
using CustomDNSChange = SwitchChange<struct CustomDNSTag>;
using VPNPacerChange = SwitchChange<struct VPNPacerTag>;
using PortForwardingChange = SwitchChange<struct PortForwardingTag>;

/// A change of the blocking feature that the tunnel has to follow.
struct TunnelBlockwellChange {
  bool operator==(const TunnelBlockwellChange&) const = default;
};

/// A setting that the tunnel applies.
struct TunnelFeature : std::variant<ConnectionProtocol, KillSwitchChange, AllowLANChange, CustomDNSChange,
                                    TunnelBlockwellChange> {
  using variant::variant;
  bool operator==(const TunnelFeature&) const = default;
  std::size_t hashValue() const;
};

/// A setting among the `VPNConnectionFeatures`.
struct AgentFeature : std::variant<BlockwellType, VPNPacerChange, NATType, PortForwardingChange> {
  using variant::variant;
  bool operator==(const AgentFeature&) const = default;
  std::size_t hashValue() const;
};

/// One change of a connection setting, told by where it takes effect.
struct ConnectionFeatureChange : std::variant<TunnelFeature, AgentFeature> {
  using variant::variant;
  bool operator==(const ConnectionFeatureChange&) const = default;
  std::size_t hashValue() const;
};

}  // namespace tavoro::domain
