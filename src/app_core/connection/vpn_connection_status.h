#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "domain/connection_spec.h"
#include "domain/nat_type.h"
#include "domain/server.h"
#include "domain/vpn_protocol.h"
#include "platform/runtime/time.h"
#include "platform/shared_value/shared.h"

namespace tavoro::app_core {

/// The details of a connection that stands.
struct VPNConnectionActual {
  std::optional<platform::Date> connectedDate;
  domain::VpnProtocol vpnProtocol;
  domain::NATType natType{};
  std::optional<bool> safeMode;
  domain::Server server;

  bool operator==(const VPNConnectionActual&) const = default;

  static void codingFields(auto& self, auto& field) {
    field("connectedDate", self.connectedDate);
    field("vpnProtocol", self.vpnProtocol);
    field("natType", self.natType);
    field("safeMode", self.safeMode);
    field("server", self.server);
  }
};

namespace connection_status {

/// What a status carries: what the user asked for, and what is known of the outcome.
template <class Spec, class Details>
struct Payload {
  Spec spec;
  std::optional<Details> details;

  bool operator==(const Payload&) const = default;

  static void codingFields(auto& self, auto& field) {
    field("_0", self.spec);
    field("_1", self.details);
  }
};

/// The state is not yet established.
struct Resolving : Payload<std::optional<domain::ConnectionSpec>, VPNConnectionActual> {
  static constexpr std::string_view caseName = "resolving";
};

struct Disconnected {
  static constexpr std::string_view caseName = "disconnected";
  bool operator==(const Disconnected&) const = default;
};

struct Connected : Payload<domain::ConnectionSpec, VPNConnectionActual> {
  static constexpr std::string_view caseName = "connected";
};

struct Connecting : Payload<domain::ConnectionSpec, domain::Server> {
  static constexpr std::string_view caseName = "connecting";
};

struct Disconnecting : Payload<domain::ConnectionSpec, VPNConnectionActual> {
  static constexpr std::string_view caseName = "disconnecting";
};

using Cases = std::variant<Resolving, Disconnected, Connected, Connecting, Disconnecting>;

}  // namespace connection_status

/// The connection as the application and its widgets see it. It starts as resolving, with nothing known.
struct VPNConnectionStatus : connection_status::Cases {
  using connection_status::Cases::variant;

  std::string_view caseName() const;

  std::optional<domain::ConnectionSpec> spec() const;
  std::optional<VPNConnectionActual> actual() const;
  std::optional<domain::Server> server() const;

  bool operator==(const VPNConnectionStatus&) const = default;
};

namespace shared_keys {

/// The file from which the widgets read the status. Every save has them reloaded.
platform::SharedKey<VPNConnectionStatus> vpnConnectionStatus();

}  // namespace shared_keys
}  // namespace tavoro::app_core
