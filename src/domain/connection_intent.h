#pragma once

#include <optional>
#include <utility>

#include "domain/connection_protocol.h"
#include "domain/connection_spec.h"
#include "domain/server.h"
#include "domain/tunnel_settings.h"
#include "domain/vpn_connection_features.h"

namespace tavoro::domain {

/// What a connection is being prepared for: the user's wish and the server picked for it.
struct ConnectionPreparationIntent {
  ConnectionSpec spec;
  Server server;
  std::optional<ConnectionProtocol> connectionProtocol;

  static void codingFields(auto& self, auto& field) {
    field("spec", self.spec);
    field("server", self.server);
    field("connectionProtocol", self.connectionProtocol);
  }
  bool operator==(const ConnectionPreparationIntent&) const = default;
};

/// All that is needed to connect.
class ServerConnectionIntent {
 public:
  ServerConnectionIntent() = default;

  /// The features' `bouncing` is replaced by the label of the server's endpoint. Reading JSON keeps it as
  /// stored.
  ServerConnectionIntent(ConnectionSpec spec, Server server, TunnelSettings tunnelSettings,
                         const VPNConnectionFeatures& features)
      : spec_(std::move(spec)),
        server_(std::move(server)),
        tunnelSettings_(std::move(tunnelSettings)),
        features_(features.copyWithChanged(server_.endpoint.label)) {}

  const ConnectionSpec& spec() const { return spec_; }
  const Server& server() const { return server_; }
  const TunnelSettings& tunnelSettings() const { return tunnelSettings_; }
  const VPNConnectionFeatures& features() const { return features_; }

  static void codingFields(auto& self, auto& field) {
    field("spec", self.spec_);
    field("server", self.server_);
    field("tunnelSettings", self.tunnelSettings_);
    field("features", self.features_);
  }
  bool operator==(const ServerConnectionIntent&) const = default;

 private:
  ConnectionSpec spec_;
  Server server_;
  TunnelSettings tunnelSettings_;
  VPNConnectionFeatures features_;
};

}  // namespace tavoro::domain
