#pragma once

#include <string>
#include <unordered_set>

#include <nlohmann/json_fwd.hpp>

#include "ferrolite/feature_toggle.h"
#include "platform/error/error.h"

namespace tavoro::ferrolite {

using StringSet = std::unordered_set<std::string>;

/// The settings that the client application hands to the extension.
struct FerroliteProviderConfiguration {
  /// Reads the provider-configuration dictionary, taking its texts as they are. Throws
  /// `FerroliteConfigurationError`; a list that is missing or holds anything but texts is merely empty.
  static FerroliteProviderConfiguration from(const nlohmann::json& dictionary);

  static void codingFields(auto& self, auto& field) {
    field("ferroliteMode", self.ferroliteMode);
    field("appIDs", self.appIDs);
    field("ips", self.ips);
    field("dnsServers", self.dnsServers);
  }

  bool operator==(const FerroliteProviderConfiguration&) const = default;

  FerroliteFeatureToggle::Mode ferroliteMode = FerroliteFeatureToggle::Mode::exclusion;
  StringSet appIDs;      ///< The resolved paths of the listed programs.
  StringSet ips;         ///< IPv4 addresses in dotted-decimal form.
  StringSet dnsServers;  ///< Likewise.
};

struct FerroliteConfigurationError {
  enum class Kind { invalidMode, missingMode };

  bool operator==(const FerroliteConfigurationError&) const = default;

  Kind kind = Kind::missingMode;
  std::string mode;  ///< The text that names no mode, for `invalidMode`.
};

Error toError(const FerroliteConfigurationError& error);

}  // namespace tavoro::ferrolite
