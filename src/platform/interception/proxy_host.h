#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/interception/firewall.h"
#include "platform/network_extension/transparent_proxy_provider.h"

// The operating system's part in the life of a transparent proxy.
namespace tavoro::platform {

using ProviderFactory = std::function<std::shared_ptr<NETransparentProxyProvider>(NEProviderContext)>;

/// Checks the process's privileges and prepares it to carry many flows on `workers` threads, or on one for
/// each core that it may use. To be called before any thread is started. Throws.
void startSystemExtensionMode(std::optional<unsigned> workers = std::nullopt);

/// The configuration whose provider dictionary is the JSON object in `file`. Throws.
std::shared_ptr<const NEVPNProtocol> readProtocolConfiguration(const std::filesystem::path& file);

/// What the host tells the program about, on any thread.
struct ProxyHostReports {
  /// Hears when the host has removed the firewall rules.
  Firewall::Repair firewallRepair;
  /// The provider has stepped aside: every flow takes its normal route until a successor has started.
  std::function<void()> splitOff;
  /// A successor has started, and flows are split again.
  std::function<void()> splitBack;
  /// A table of the kernel's is full, which the text names with what becomes of what it has no room for. Once
  /// for each table.
  std::function<void(const std::string& text)> tableFull;
};

/// Makes the provider, starts it, tells the service manager that it is ready, and runs the main queue until
/// SIGTERM or SIGINT stops it. A provider steps aside by asking for settings that intercept nothing; it is
/// held until it has stopped itself, and a new one with the same configuration is started as a new
/// connection would start it: at once if the network path has changed since the last was made, else at the
/// path's next change. The service manager's status says which. Throws the error of a failed start. Either
/// way it leaves the network as it was.
void runProxy(std::shared_ptr<const NEVPNProtocol> configuration, const ProviderFactory& makeProvider,
              const ProxyHostReports& reports);

}  // namespace tavoro::platform
