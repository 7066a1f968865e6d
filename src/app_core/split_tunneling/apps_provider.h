#pragma once

#include <functional>
#include <vector>

#include "app_core/clients/dependency_client.h"
#include "app_core/split_tunneling/ferrolite_app.h"

namespace tavoro::app_core {

/// The installed applications, by title without regard to case and accents. Reads the disk; never fails.
std::vector<FerroliteApp> enumerateAppsFolder();

/// The other executables in the private folders of an installed application. Reads the disk; never fails.
std::vector<FerroliteApp> enumerateChildApplications(const FerroliteApp& app);

/// The two operations above, as a dependency.
struct AppsProvider : DependencyClient<AppsProvider> {
  std::function<std::vector<FerroliteApp>()> enumerateAppsFolder;
  std::function<std::vector<FerroliteApp>(const FerroliteApp&)> enumerateChildApplications;

  static AppsProvider builtInValue();
  static AppsProvider testValue();
  /// Takes effect only before the test value's first use.
  static void setTestValue(AppsProvider value);
};

}  // namespace tavoro::app_core
