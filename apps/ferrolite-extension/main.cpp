// The split-tunnelling extension.

#include <optional>
#include <string>

#include "command_line/command_line.h"
#include "ferrolite/control/ipc_ferrolite_service.h"
#include "ferrolite/control/ipc_helper.h"
#include "ferrolite/control/log.h"
#include "ferrolite/control/log_setup.h"
#include "ferrolite/control/tunnel_stand_in.h"
#include "ferrolite/ferrolite_transparent_proxy_provider.h"
#include "platform/interception/proxy_host.h"
#include "platform/interception/queue_choice.h"

namespace {

using namespace tavoro;
using namespace tavoro::ferrolite;

/// The provider class that the system creates.
class TransparentProxyProvider final : public FerroliteTransparentProxyProvider {
 public:
  using FerroliteTransparentProxyProvider::FerroliteTransparentProxyProvider;
};

// An empty optional means that the repair worked, so the absence of a failure is logged as a
// warning and its presence as an error.
void reportFirewallRepair(const std::optional<Error>& failure) {
  if (failure) {
    ferrolite::log.error("The firewall rules were removed by another program and can't be put back: {}",
                         failure->localizedDescription());
  } else {
    ferrolite::log.warning("The firewall rules were removed by another program; they are back");
  }
}

void run(const std::string& configurationFile, const std::optional<std::string>& tunnelInterface,
         std::optional<unsigned> workers) {
  const std::string serviceName = IPCHelper::extensionMachServiceName();
  const auto configuration = platform::readProtocolConfiguration(configurationFile);
  platform::startSystemExtensionMode(workers);
  const auto service = std::make_shared<IPCFerroliteService>(serviceName, ferroliteIPCLog);
  setupFerroliteLogging();
  service->startListener();

  // Stays empty when no interface was named. It is declared outside the if so that it isn't
  // destroyed before the proxy runs.
  std::optional<TunnelStandIn> standIn;
  if (tunnelInterface) standIn.emplace(*tunnelInterface);
  // Each call makes a new provider and moves the context into it.
  const auto makeProvider = [](platform::NEProviderContext context) {
    return std::make_shared<TransparentProxyProvider>(std::move(context));
  };
  // None of these callbacks captures anything, so they don't depend on the lifetime of this
  // function's locals.
  platform::runProxy(
      configuration, makeProvider,
      {.firewallRepair = reportFirewallRepair,
       .splitOff =
           [] { ferrolite::log.warning("Split tunnelling is off: every flow takes its normal route"); },
       .splitBack = [] { ferrolite::log.info("Split tunnelling is back on"); },
       .tableFull = [](const std::string& text) { ferrolite::log.error("{}", text); }});
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Sends chosen applications and addresses around a VPN tunnel, or only those through it.",
               "ferrolite-extension");
  // CLI11 keeps references to the option variables and fills them during the parse inside
  // runProgram. They must outlive that call, and they hold no input before it.
  std::string configurationFile;
  std::optional<std::string> tunnelInterface;
  app.add_option("--configuration", configurationFile,
                 "A JSON object: ferroliteMode, appIDs, ips, dnsServers")
      ->type_name("FILE")
      ->required();
  app.add_option("--tunnel-interface", tunnelInterface,
                 "The tunnel's interface; else the tunnel extension is asked")
      ->type_name("NAME");
  std::optional<unsigned> workers;
  // The checks run in the order in which they are added. "abc" is refused by wholeNumber, while
  // "0" passes it and is refused by the range, which starts at 1. Without the option, workers
  // stays empty.
  app.add_option("--workers", workers, "Threads that relay flows; by default one for each core it may use")
      ->type_name("N")
      ->check(wholeNumber())
      ->check(CLI::Range(1U, platform::mostWorkers));
  return runProgram(app, argc, argv, [&] { run(configurationFile, tunnelInterface, workers); });
}
