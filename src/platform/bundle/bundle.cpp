/*
 * Locates a program's resources, reads its information dictionary and looks up texts in the user's
 * language. Copies of a bundle share one `Contents`, so a table that one copy has loaded serves
 * them all. Paths and information are set by the constructor and then only read; the tables fill
 * on demand under a lock. Missing or damaged files become empty objects, so lookups end in their
 * fallbacks instead of errors.
 */
#include "platform/bundle/bundle.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/bundle/languages.h"
#include "platform/files/files.h"
#include "platform/property_list/property_list.h"

namespace tavoro::platform {

using nlohmann::json;
using std::filesystem::path;

struct Bundle::Contents {
  path bundleURL;
  std::optional<path> resourceURL;
  json infoDictionary;
  // Guards `tables` alone, as the fields above do not change after construction.
  std::mutex mutex;
  // Keyed by file, so a change of language loads another table beside the first. Map nodes do not
  // move, which keeps pointers to earlier entries valid.
  std::map<path, json> tables;
};

namespace {

bool isFolder(const path& folder) {
  std::error_code ignored;
  return is_directory(folder, ignored);
}

json dictionaryIn(const path& file) {
  const Result<std::string> bytes = readFile(file);
  if (!bytes) return json::object();
  Result<json> value = parsePropertyList(*bytes);
  return value && value->is_object() ? std::move(*value) : json::object();
}

}  // namespace

Bundle::Bundle(path bundleURL, std::optional<path> resourceURL, json infoDictionary)
    : contents_(std::make_shared<Contents>()) {
  contents_->bundleURL = std::move(bundleURL);
  contents_->resourceURL = std::move(resourceURL);
  // Anything but an object is replaced, so that `infoString` can compare with `end()` without
  // checking the type.
  contents_->infoDictionary = infoDictionary.is_object() ? std::move(infoDictionary) : json::object();
}

std::optional<Bundle> Bundle::open(const path& folder) {
  if (!isFolder(folder)) return std::nullopt;
  return Bundle(folder, folder, dictionaryIn(folder / "Info.plist"));
}

Bundle Bundle::ofProgram(const path& executable) {
  const path folder = executable.parent_path();
  // The suffix is appended and replaces no extension: "viewer" gives "viewer.bundle", and
  // "viewer.bin" gives "viewer.bin.bundle".
  const path name = executable.filename().concat(".bundle");
  for (const path& resources : {folder / name, sharedResourceFolder(folder) / name}) {
    if (isFolder(resources)) return {folder, resources, dictionaryIn(resources / "Info.plist")};
  }
  // Without resources the bundle is still usable: `pathForResource` finds nothing and texts fall
  // back to their keys.
  return {folder, std::nullopt, json::object()};
}

Bundle Bundle::main() {
  return dependency<MainBundleKey>();
}

const path& Bundle::bundleURL() const {
  return contents_->bundleURL;
}

const std::optional<path>& Bundle::resourceURL() const {
  return contents_->resourceURL;
}

std::optional<path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
  if (!resourceURL()) return std::nullopt;
  // `name` may contain folders, as `localizedEntry` relies on when it passes
  // "de.lproj/Localizable".
  path resource = *resourceURL() / name;
  if (!type.empty()) resource.concat(".").concat(type);
  std::error_code ignored;
  if (!exists(resource, ignored)) return std::nullopt;
  return resource;
}

const json& Bundle::infoDictionary() const {
  return contents_->infoDictionary;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  const auto value = infoDictionary().find(key);
  if (value == infoDictionary().end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string Bundle::preferredLocalization() const {
  for (std::string language : preferredLanguages()) {
    // For "de-CH" this tries "de-CH.lproj", then "de.lproj", and only then the user's next
    // language. After the last subtag the text is empty, which `isPlainFileName` must refuse for
    // the loop to end.
    while (isPlainFileName(language)) {
      if (pathForResource(language, "lproj")) return language;
      const std::size_t lastSubtag = language.rfind('-');
      language.resize(lastSubtag == std::string::npos ? 0 : lastSubtag);
    }
  }
  return "en";
}

const json* Bundle::localizedEntry(std::string_view key, std::string_view table) const {
  // The language is chosen by its folder, not by this table. If "de.lproj" exists but lacks the
  // table, the one among the resources themselves is next, not that of another language.
  auto file = pathForResource(preferredLocalization().append(".lproj/").append(table), "strings");
  if (!file) file = pathForResource(table, "strings");
  if (!file) return nullptr;

  const std::lock_guard lock(contents_->mutex);
  json& entries = contents_->tables[*file];
  // A new slot is null, while `dictionaryIn` gives an object even on failure. Null therefore means
  // not yet read, and a file that failed is not tried again.
  if (entries.is_null()) entries = dictionaryIn(*file);
  const auto entry = entries.find(key);
  // The pointer is used after the lock is released, so a loaded table must never be changed or
  // removed.
  return entry == entries.end() ? nullptr : &*entry;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
  const json* entry = localizedEntry(key, table);
  if (entry != nullptr && entry->is_string()) return entry->get<std::string>();
  return std::string(value.empty() ? key : value);
}

Bundle MainBundleKey::liveValue() {
  std::error_code ignored;
  // The link names the running executable however the program was started, so neither the
  // arguments nor the current folder matter.
  return Bundle::ofProgram(std::filesystem::read_symlink("/proc/self/exe", ignored));
}

path sharedResourceFolder(const path& programFolder) {
  // Folds ".." steps as text, without reading the disk or following links.
  return (programFolder / TAVORO_RESOURCES_FROM_PROGRAMS).lexically_normal();
}

}  // namespace tavoro::platform
