/*
 * Looks a text up by key and fills in its arguments. finishedText asks localizedText for the
 * wording, which reads the entry in the user's language and turns to English, then to the caller's
 * fallback, when that gives nothing. A miss travels as a TextFormat whose text equals the key, so
 * no separate error is passed along.
 */
#include "strings/lookup.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/bundle/languages.h"
#include "platform/bundle/resource_bundle.h"
#include "platform/dependencies/immortal.h"

namespace tavoro::strings {
namespace {

using platform::Bundle;

constexpr std::string_view defaultTable = "Localizable";

/// The entry of `key`, which is a text or {"format": text, "variables": {name: {category: text}}}. The key
/// itself stands in for one that is missing or damaged.
TextFormat entryOf(const Bundle& bundle, std::string_view key, std::string_view table) {
  if (const nlohmann::json* entry = bundle.localizedEntry(key, table)) {
    if (entry->is_string()) return {entry->get<std::string>()};
    try {
      // An entry without "variables", or with a value of the wrong type, throws here and so ends
      // as the key, even if its "format" is fine.
      return {entry->at("format").get<std::string>(),
              entry->at("variables").get<decltype(TextFormat::variables)>(), bundle.preferredLocalization()};
    } catch (const nlohmann::json::exception&) {
      return {std::string(key)};
    }
  }
  return {std::string(key)};
}

/// The English language folder of `bundle`, opened once, so that its table is read once too.
std::optional<Bundle> englishOf(const Bundle& bundle) {
  static platform::Immortal<std::mutex> mutex;
  static platform::Immortal<std::map<std::filesystem::path, Bundle>> opened;
  const std::lock_guard lock(*mutex);
  // The bundle goes out as a copy, so callers use it without holding the lock.
  if (const auto found = opened->find(bundle.bundleURL()); found != opened->end()) return found->second;
  std::optional<Bundle> english = bundle.pathForResource("en", "lproj").and_then(Bundle::open);
  // Only a success is kept: a folder that failed to open is tried again on the next call.
  if (english) opened->emplace(bundle.bundleURL(), *english);
  return english;
}

}  // namespace

Bundle StringsBundleKey::liveValue() {
  return platform::findResourceBundle("Strings_Strings");
}

Bundle stringsResourceBundle() {
  return platform::dependency<StringsBundleKey>();
}

TextFormat localizedText(std::string_view key, std::string_view table, std::string_view fallback) {
  const Bundle bundle = stringsResourceBundle();
  TextFormat found = entryOf(bundle, key, table);
  // A text worded exactly like its key also counts as missing.
  if (found.text != key) return found;

  const auto languages = platform::preferredLanguages();
  // Only the bare tag stops here; with "en-GB" in front the English folder is still tried.
  if (!languages.empty() && languages.front() == "en") return found;
  const auto english = englishOf(bundle);
  return english ? entryOf(*english, key, defaultTable) : TextFormat{std::string(fallback)};
}

std::string finishedText(const char* key, const char* fallback, std::initializer_list<Argument> arguments) {
  const auto languages = platform::preferredLanguages();
  return formatText(localizedText(key, defaultTable, fallback), arguments,
                    languages.empty() ? "en" : languages.front());
}

}  // namespace tavoro::strings
