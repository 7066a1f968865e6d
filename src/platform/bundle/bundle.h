#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/dependencies/dependencies.h"

namespace tavoro::platform {

/// A folder of resources with an optional Info.plist. Cheap to copy; safe from any thread.
class Bundle {
 public:
  /// A bundle with the given information instead of an Info.plist's.
  Bundle(std::filesystem::path bundleURL, std::optional<std::filesystem::path> resourceURL,
         nlohmann::json infoDictionary);

  /// Nothing when there is no such folder.
  static std::optional<Bundle> open(const std::filesystem::path& folder);

  /// The bundle of the program at `executable`. Its own folder is the program's. Its resources and Info.plist
  /// are in "<program's name>.bundle", beside the program or else in its prefix's share/tavorovpn.
  static Bundle ofProgram(const std::filesystem::path& executable);

  /// The running program's, unless `MainBundleKey` is overridden.
  static Bundle main();

  const std::filesystem::path& bundleURL() const;
  const std::optional<std::filesystem::path>& resourceURL() const;

  /// The file or folder "<name>.<type>" among the resources, when it exists.
  std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;

  /// An object, empty when the Info.plist is missing or damaged.
  const nlohmann::json& infoDictionary() const;

  /// The Info.plist's value, when it is a text.
  std::optional<std::string> infoString(std::string_view key) const;
  std::optional<std::string> bundleIdentifier() const { return infoString("CFBundleIdentifier"); }

  /// What `table` holds for `key`, or null. A table is the property list "<table>.strings" in the folder
  /// "<language>.lproj" that best suits the user, or else among the resources themselves. Each is read once,
  /// and the entry lasts as long as the bundle.
  const nlohmann::json* localizedEntry(std::string_view key, std::string_view table = "Localizable") const;

  /// The text of `key`; without one `value`, or the key itself when that is empty.
  std::string localizedString(std::string_view key, std::string_view value = {},
                              std::string_view table = "Localizable") const;

  /// Which of the bundle's languages best suits the user: "en" when none does.
  std::string preferredLocalization() const;

  bool operator==(const Bundle& other) const { return bundleURL() == other.bundleURL(); }

 private:
  struct Contents;

  std::shared_ptr<Contents> contents_;
};

struct MainBundleKey {
  using Value = Bundle;
  static Value liveValue();
};

/// share/tavorovpn of the prefix that holds the program in `programFolder`.
std::filesystem::path sharedResourceFolder(const std::filesystem::path& programFolder);

}  // namespace tavoro::platform
