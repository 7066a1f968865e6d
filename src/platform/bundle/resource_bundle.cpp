#include "platform/bundle/resource_bundle.h"

#include <string>

#include "platform/error/fatal_error.h"

// The installed CMake package defines this in the programs of other projects, which may live anywhere.
extern "C" [[gnu::weak]] const char* tavoroInstalledResourceFolder();

namespace tavoro::platform {
namespace {

using std::filesystem::path;

path libraryResourceFolder() {
  std::error_code ignored;
  if (tavoroInstalledResourceFolder != nullptr && exists(path(tavoroInstalledResourceFolder()), ignored))
    return tavoroInstalledResourceFolder();
  // The running program, whatever stands in for the main bundle.
  return sharedResourceFolder(MainBundleKey::liveValue().bundleURL());
}

}  // namespace

Bundle findResourceBundle(std::string_view baseName) {
  const Bundle main = Bundle::main();
  const std::optional<path> candidates[] = {main.resourceURL(), libraryResourceFolder(), main.bundleURL()};
  for (const std::optional<path>& folder : candidates) {
    if (!folder) continue;
    if (auto bundle = Bundle::open(*folder / std::string(baseName).append(".bundle"))) return *bundle;
  }
  fatalError(std::string("unable to find bundle named ").append(baseName));
}

}  // namespace tavoro::platform
