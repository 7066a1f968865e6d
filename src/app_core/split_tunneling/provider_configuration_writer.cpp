/*
 * Builds the JSON that tells the extension what to split off. The public function sends a
 * coroutine to a background queue, taking only the mode from the toggle. The coroutine reads that
 * mode's selection, waits for the scanner, and then adds the child identifiers from shared
 * storage.
 */
#include "app_core/split_tunneling/provider_configuration_writer.h"

#include <set>

#include <nlohmann/json.hpp>

#include "app_core/split_tunneling/ferrolite_scanner.h"
#include "app_core/split_tunneling/ferrolite_state.h"

namespace tavoro::app_core {
namespace {

using Mode = ferrolite::FerroliteFeatureToggle::Mode;

// The set writes an identifier once, even if it is selected and also a child of another
// application.
std::set<std::string> identifiersWithChildren(const std::vector<FerroliteApp>& apps) {
  ChildBundles childBundles = platform::SharedReader(shared_keys::childBundles()).value();
  std::set<std::string> identifiers;
  for (const FerroliteApp& app : apps) {
    const std::vector<std::string>& children = childBundles[app.bundleIdentifier].bundleIdentifiers;
    identifiers.insert(app.bundleIdentifier);
    identifiers.insert(children.begin(), children.end());
  }
  return identifiers;
}

/// Reads files, so it runs on a background queue.
Task<nlohmann::json> makeDictionary(Mode mode, std::vector<std::string> dnsServers) {
  const auto key =
      mode == Mode::inclusion ? shared_keys::inclusionActivated : shared_keys::exclusionActivated;
  const FerroliteActivated selection = platform::SharedReader(key()).value();
  // The child identifiers are read after this wait, so that they include what the scan found. The
  // selection was read before it, so a change made meanwhile is left out.
  co_await FerroliteScanner::shared().waitForScanToComplete();

  nlohmann::json dictionary;
  dictionary["ferroliteMode"] = rawValue(mode);
  dictionary["appIDs"] = identifiersWithChildren(selection.apps);
  dictionary["ips"] = selection.ips;
  dictionary["dnsServers"] = dnsServers;
  co_return dictionary;
}

}  // namespace

Task<nlohmann::json> toProviderConfigurationDictionary(ferrolite::FerroliteFeatureToggle toggle,
                                                       std::vector<std::string> dnsServers) {
  return platform::runOn(platform::DispatchQueue::background("tavoro.mac.ferrolite_configuration"),
                         makeDictionary(toggle.mode(), std::move(dnsServers)));
}

}  // namespace tavoro::app_core
