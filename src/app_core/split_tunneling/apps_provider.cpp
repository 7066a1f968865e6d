#include "app_core/split_tunneling/apps_provider.h"

#include <algorithm>
#include <map>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "app_core/log.h"
#include "domain/domain_constants.h"
#include "foundation/collections.h"
#include "platform/applications/desktop_entry.h"
#include "platform/error/error.h"

namespace tavoro::app_core {
namespace {

namespace fs = std::filesystem;
using platform::InstalledApplication;

bool isThisProgram(const fs::path& executable) {
  std::error_code error;
  return executable == fs::read_symlink("/proc/self/exe", error);
}

std::optional<InstalledApplication> selectableApplication(const fs::path& entry) {
  if (entry.stem() == domain::DomainConstants::BundleID::main) return std::nullopt;
  std::optional<InstalledApplication> application = platform::readDesktopEntry(entry);
  if (application && isThisProgram(application->identifier)) return std::nullopt;
  return application;
}

/// In the order of their folders, with repetitions.
std::vector<InstalledApplication> installedApplications() {
  std::vector<InstalledApplication> applications;
  std::set<fs::path> entryNames;
  for (const fs::path& folder : platform::applicationFolders()) {
    try {
      for (const fs::path& entry : platform::desktopEntriesIn(folder)) {
        if (!entryNames.insert(entry.filename()).second) continue;
        if (auto application = selectableApplication(entry)) applications.push_back(std::move(*application));
      }
    } catch (const Error& error) {
      log.debug("Couldn't enumerate apps folder: {}, with error: {}", folder.string(),
                error.localizedDescription());
    }
  }
  return applications;
}

FerroliteApp recordOf(const InstalledApplication& application) {
  return {.bundleIdentifier = application.identifier, .title = application.displayName};
}

std::u32string withoutCaseAndAccents(const std::string& title) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(title).foldCase();
  if (const icu::Normalizer2* decomposer = icu::Normalizer2::getNFDInstance(status))
    text = decomposer->normalize(text, status);
  std::u32string letters;
  for (std::int32_t index = 0; index < text.length(); index = text.moveIndex32(index, 1))
    if (u_charType(text.char32At(index)) != U_NON_SPACING_MARK)
      letters += static_cast<char32_t>(text.char32At(index));
  return letters;
}

foundation::Atomic<AppsProvider>& settableTestValue() {
  static foundation::Atomic<AppsProvider> value({
      .enumerateAppsFolder =
          [] {
            return std::vector<FerroliteApp>{{"test_bundle_id", "Huzza!"}};
          },
      .enumerateChildApplications =
          [](const FerroliteApp&) {
            return std::vector<FerroliteApp>{{"test_child_bundle_id", "Huzza child!"}};
          },
  });
  return value;
}

}  // namespace

std::optional<FerroliteApp> FerroliteApp::fromDesktopEntry(const fs::path& url) {
  const std::optional<InstalledApplication> application = selectableApplication(url);
  return application ? std::optional(recordOf(*application)) : std::nullopt;
}

std::string FerroliteApp::icon() const {
  for (const InstalledApplication& application : installedApplications())
    if (application.identifier == bundleIdentifier) return application.icon;
  return std::string(platform::genericApplicationIcon);
}

std::vector<FerroliteApp> enumerateAppsFolder() {
  std::vector<FerroliteApp> apps;
  std::ranges::transform(installedApplications(), std::back_inserter(apps), recordOf);
  std::multimap<std::u32string, FerroliteApp> byTitle;  // equal titles keep their order
  for (const FerroliteApp& app : foundation::uniqued(apps))
    byTitle.emplace(withoutCaseAndAccents(app.title), app);
  apps.clear();
  for (auto& entry : byTitle) apps.push_back(std::move(entry.second));
  return apps;
}

std::vector<FerroliteApp> enumerateChildApplications(const FerroliteApp& app) {
  std::vector<FerroliteApp> children;
  for (const InstalledApplication& application : installedApplications()) {
    if (application.identifier != app.bundleIdentifier) continue;
    for (const fs::path& executable : application.nestedExecutables())
      if (!isThisProgram(executable))
        children.push_back({.bundleIdentifier = executable, .title = executable.stem()});
  }
  return foundation::uniqued(children);
}

AppsProvider AppsProvider::builtInValue() {
  return {.enumerateAppsFolder = app_core::enumerateAppsFolder,
          .enumerateChildApplications = app_core::enumerateChildApplications};
}

AppsProvider AppsProvider::testValue() {
  return settableTestValue().value();
}

void AppsProvider::setTestValue(AppsProvider value) {
  settableTestValue().mutate([&](AppsProvider& current) { current = std::move(value); });
}

}  // namespace tavoro::app_core
