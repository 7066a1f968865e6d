#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/network_extension/vpn_protocol.h"

namespace tavoro::foundation {

/// The client's own entries in a tunnel's provider configuration. An entry of the wrong type reads as
/// missing, and writing nothing removes it. All but the reads first give a tunnel without a configuration an
/// empty one.
class TunnelSettings {
 public:
  /// `tunnel` must outlive this view of it.
  explicit TunnelSettings(platform::NETunnelProviderProtocol& tunnel) : tunnel_(tunnel) {}

  /// Falls back to the key that earlier versions wrote.
  std::optional<std::string> connectedLogicalId() const;
  void setConnectedLogicalId(const std::optional<std::string>& value);

  std::optional<std::string> connectedServerIpId() const;
  void setConnectedServerIpId(const std::optional<std::string>& value);

  std::optional<std::uint32_t> appUid() const;
  void setAppUid(std::optional<std::uint32_t> value);

  std::optional<std::string> wgProtocol() const;
  void setWgProtocol(const std::optional<std::string>& value);

  bool featureFlagShouldForceConflictRefresh() const;
  void setFeatureFlagShouldForceConflictRefresh(bool value);

  /// Those of the five entries that are there, whatever their types.
  nlohmann::json backupCustomSettings();

  /// Writes those of the five that `backup` holds, and leaves the others.
  void restoreCustomSettings(const nlohmann::json& backup);

 private:
  nlohmann::json configuration() const;
  void setConfiguration(nlohmann::json configuration);

  template <class T>
  void write(const char* key, const std::optional<T>& value);

  platform::NETunnelProviderProtocol& tunnel_;
};

}  // namespace tavoro::foundation
