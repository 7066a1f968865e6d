/*
 * Turns desktop entries into descriptions of applications that can be recognised by the executable
 * they run. `readDesktopEntry` first drops entries that menus leave out, then resolves the command
 * to a program, finds that program's private folders, and from both picks the identifying file. A
 * failure at one of these steps gives nothing rather than a partial result. Nothing is cached
 * between calls.
 */
#include "platform/applications/desktop_entry.h"

#include <algorithm>

#include "platform/applications/executable.h"
#include "platform/applications/private_folder.h"
#include "platform/files/folders.h"
#include "platform/glib/handles.h"

namespace tavoro::platform {
namespace {

namespace fs = std::filesystem;

class EntryFile {
 public:
  /// A file that does not load has no values.
  explicit EntryFile(const fs::path& file) {
    std::error_code error;
    // An empty key file replaces one that failed to load, so the lookups below still have an
    // object to ask and find no `Type`, which makes `readDesktopEntry` skip the file.
    if (!fs::is_regular_file(file, error) ||
        g_key_file_load_from_file(keys_.get(), file.c_str(), G_KEY_FILE_NONE, nullptr) == FALSE)
      keys_.reset(g_key_file_new());
  }

  // A missing or malformed key counts as false, so an entry without `Hidden` is not hidden.
  bool flag(const char* key) const {
    return g_key_file_get_boolean(keys_.get(), group, key, nullptr) != FALSE;
  }

  std::string text(const char* key) const {
    return glib::takeString(g_key_file_get_string(keys_.get(), group, key, nullptr));
  }

  std::string localizedText(const char* key, std::string_view fallback) const {
    const std::string value =
        glib::takeString(g_key_file_get_locale_string(keys_.get(), group, key, nullptr, nullptr));
    // An empty value falls back like a missing one: "viewer.desktop" with a blank `Name` is shown
    // as "viewer".
    return value.empty() ? std::string(fallback) : value;
  }

 private:
  static constexpr const char* group = G_KEY_FILE_DESKTOP_GROUP;

  glib::Handle<GKeyFile, g_key_file_unref> keys_{g_key_file_new()};
};

/// Menus leave out an entry whose `TryExec` names no program that can be run, as it is not installed.
bool isInstalled(const std::string& tryExec) {
  return tryExec.empty() || !glib::takeString(g_find_program_in_path(tryExec.c_str())).empty();
}

/// No process ever has a script for its executable, so a wrapper stands for the program of its name.
std::optional<fs::path> identifyingFile(const LaunchedProgram& program,
                                        const std::vector<fs::path>& folders) {
  if (isNativeExecutable(program.file)) return program.file;
  for (const fs::path& folder : folders) {
    // Only a namesake directly in the folder counts: for the script /usr/bin/viewer with the
    // folder /usr/lib/viewer that is /usr/lib/viewer/viewer.
    fs::path namesake = folder / program.file.filename();
    if (isNativeExecutable(namesake)) return namesake;
  }
  const auto holdsExecutables = [](const fs::path& folder) {
    return !nativeExecutablesBelow(folder).empty();
  };
  // With executables of other names the script's own path still identifies the application, and
  // `nestedExecutables` supplies what really runs. Without any, nothing could be matched to it.
  if (std::ranges::any_of(folders, holdsExecutables)) return program.file;
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> InstalledApplication::nestedExecutables() const {
  std::vector<fs::path> executables;
  // The walk also meets the identifier when that lies in a private folder, so it is dropped here.
  // Paths are sorted within a folder, not across folders.
  for (const fs::path& folder : privateFolders)
    std::ranges::remove_copy(nativeExecutablesBelow(folder), std::back_inserter(executables),
                             fs::path(identifier));
  return executables;
}

std::vector<fs::path> applicationFolders() {
  std::vector<fs::path> folders = dataFolders();
  for (fs::path& folder : folders) folder /= "applications";
  return folders;
}

std::vector<fs::path> desktopEntriesIn(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error); entry != fs::directory_iterator(); entry.increment(error))
    if (entry->path().extension() == ".desktop") entries.push_back(entry->path());
  // A failed open or step turns the iterator into the end, so the loop just stops. Checking
  // afterwards keeps a partial list from passing for a whole one.
  if (error) throw Error::posix(error.value());
  // Sorting by full name would put "app-private.desktop" before "app.desktop", because "-" sorts
  // before "."; the stems sort the other way.
  std::ranges::sort(entries, {}, &fs::path::stem);
  return entries;
}

std::optional<InstalledApplication> readDesktopEntry(const fs::path& file) {
  const EntryFile entry(file);
  if (entry.text("Type") != "Application" || entry.flag("Hidden") || entry.flag("NoDisplay") ||
      !isInstalled(entry.text("TryExec")))
    return std::nullopt;

  const std::optional<LaunchedProgram> program = programLaunchedBy(entry.text("Exec"), entry.text("Path"));
  if (!program) return std::nullopt;
  std::vector<fs::path> folders = privateFoldersOf(*program);
  // This needs the folders, so it has to come before they are moved into the result.
  const std::optional<fs::path> identifier = identifyingFile(*program, folders);
  if (!identifier) return std::nullopt;

  return InstalledApplication{.identifier = *identifier,
                              .displayName = entry.localizedText("Name", file.stem().string()),
                              .icon = entry.localizedText("Icon", genericApplicationIcon),
                              .privateFolders = std::move(folders)};
}

}  // namespace tavoro::platform
