#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app_core/split_tunneling/apps_provider.h"
#include "app_core/split_tunneling/ferrolite_scanner.h"
#include "app_core/split_tunneling/ferrolite_state.h"
#include "app_core/split_tunneling/provider_configuration_writer.h"
#include "e2e/lab/extension.h"
#include "e2e/lab/lab.h"
#include "e2e/lab/socket.h"
#include "support/installed_applications.h"
#include "support/run_task.h"

namespace tavoro::test {
namespace {

using namespace app_core;
using ferrolite::FerroliteFeatureToggle;

LAB_TEST(WholeRoad, TheHelperInsideASelectedApplicationLeavesTheTunnel) {
  const InstalledApplications machine;
  machine.addProgram("usr/lib/viewer/viewer");
  const std::string helper = machine.addProgram("usr/lib/viewer/helpers/fetch", installedProgram("curl"));
  const std::string wrapper = machine.addScript("usr/bin/viewer", "exec " + helper + " \"$@\"");
  const std::string neighbour = machine.addProgram("usr/bin/fetch", installedProgram("curl"));
  machine.addEntry("viewer", "Name=Viewer\nExec=viewer %U");

  const auto live = platform::overrideDependency<AppsProvider>(AppsProvider::liveValue());
  const std::vector<FerroliteApp> installed = platform::dependency<AppsProvider>().enumerateAppsFolder();
  ASSERT_THAT(installed, testing::ElementsAre(testing::Field(&FerroliteApp::title, "Viewer")));

  const Recorder<bool> scans;
  const auto token = platform::SharedReader(shared_keys::childBundles()).observe([scans] { scans(true); });
  FerroliteScanner::shared().startObservation();
  platform::Shared(shared_keys::exclusionActivated()).set({.apps = installed});
  scans.waitForFirst();
  const auto toggle = FerroliteFeatureToggle::enabled(FerroliteFeatureToggle::Mode::exclusion);
  const nlohmann::json configuration = run(toProviderConfigurationDictionary(toggle, {nameServer4}));

  lab("tunnel-up full");
  const Extension extension(Extension::Start::waitUntilReady, configuration.dump());
  EXPECT_EQ(routeOfDownload({wrapper, "--silent"}, server4), "eth0");
  EXPECT_EQ(routeOfDownload({neighbour, "--silent"}, server4), "wg0");
}

}  // namespace
}  // namespace tavoro::test
