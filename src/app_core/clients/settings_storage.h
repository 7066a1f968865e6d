#pragma once

#include <functional>
#include <map>
#include <string>

#include "app_core/clients/dependency_client.h"
#include "domain/blockwell_type.h"
#include "domain/connection_protocol.h"
#include "platform/runtime/task.h"

namespace tavoro::app_core {

/// The settings that features read and change, from any task. All but `getEnvironment` may throw.
///
/// A function that is not supplied is reported as unimplemented; then a getter gives a placeholder and a
/// setter throws.
struct SettingsStorage {
  struct EnvironmentSettings {
    std::string apiEndpoint;
    /// The access secret of the test environments.
    std::string plinthSecret;
    std::string plinthSecretFetchURLString;
    std::map<std::string, bool> featureFlagOverrides;
    std::map<std::string, std::string> localValuesOverrides;

    static EnvironmentSettings empty() { return {}; }
  };

  std::function<Task<domain::ConnectionProtocol>()> getConnectionProtocol =
      Unimplemented::getConnectionProtocol;
  std::function<Task<void>(domain::ConnectionProtocol)> setConnectionProtocol =
      Unimplemented::setConnectionProtocol;
  std::function<Task<domain::BlockwellType>()> getBlockwell = Unimplemented::getBlockwell;
  std::function<Task<void>(domain::BlockwellType)> setBlockwell = Unimplemented::setBlockwell;
  std::function<EnvironmentSettings()> getEnvironment = Unimplemented::getEnvironment;
  std::function<void(const EnvironmentSettings&)> setEnvironment = Unimplemented::setEnvironment;

 private:
  struct Unimplemented {
    static Task<domain::ConnectionProtocol> getConnectionProtocol();
    static Task<void> setConnectionProtocol(domain::ConnectionProtocol);
    static Task<domain::BlockwellType> getBlockwell();
    static Task<void> setBlockwell(domain::BlockwellType);
    static EnvironmentSettings getEnvironment();
    static void setEnvironment(const EnvironmentSettings&);
  };
};

struct SettingsStorageKey : DependencyClient<SettingsStorageKey, SettingsStorage> {
  static Value testValue() { return {}; }
};

}  // namespace tavoro::app_core
