/*
 * Keeps settings as one JSON object per property-list file and reads the file again on each call,
 * so that other processes' writes are seen. A change takes the file's lock, reads, edits and
 * replaces the file, and posts a notification named after file and key once the lock is released.
 * For an observed file, a remembered copy of the entries is compared with the disk whenever the
 * file watch fires, which brings out what other processes changed. Where both are needed, the file
 * lock is taken before the mutex of that copy; the reverse order could deadlock.
 */
#include "platform/user_defaults/user_defaults.h"

#include <cerrno>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/bundle/bundle.h"
#include "platform/dependencies/immortal.h"
#include "platform/error/runtime_issue.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/property_list/property_list.h"
#include "platform/user_defaults/file_watch.h"

namespace tavoro::platform {
namespace {

using nlohmann::json;
using std::filesystem::path;

const NotificationCenter& changes() {
  static Immortal<NotificationCenter> center;
  return *center;
}

// A missing file gives an empty object and not a failure, so a first change can create it. A
// property list whose root isn't a dictionary counts as corrupt.
Result<json> readEntries(const path& file) {
  const Result<std::string> bytes = readFile(file);
  if (!bytes) return bytes.error().isPosix(ENOENT) ? Result<json>(json::object()) : failure(bytes.error());
  Result<json> entries = parsePropertyList(*bytes);
  if (entries && !entries->is_object()) return failure(PropertyListError::corrupt);
  return entries;
}

// A path can't contain NUL, so the first one marks where the key begins. Without it, file `a` with
// key `bc` and file `ab` with key `c` would share a name.
std::string notificationName(const path& file, std::string_view key) {
  return file.string().append(1, '\0').append(key);
}

// The notification carries a pointer to the caller's value and not a copy, so an observer that
// wants to keep the value has to copy it.
void announce(const path& file, std::string_view key, const json& value) {
  changes().post({.name = notificationName(file, key), .object = std::make_any<const json*>(&value)});
}

/// What this process's observers were last told each watched file holds, so that a change written by another
/// process is announced once, and one written by this process only by the call that made it.
class Announced {
 public:
  static Announced& shared() {
    static Immortal<Announced> announced;
    return *announced;
  }

  /// From now on, tells of the changes that other processes make.
  void watch(const path& file) {
    const auto watched = std::make_shared<Watched>();
    {
      const std::lock_guard lock(mutex_);
      // Each file is set up once; a later call returns here, even while the first is still at
      // work.
      if (!watched_.try_emplace(file.string(), watched).second) return;
    }
    // `watchFile` needs the folder to exist, which it may not before the first setting is stored.
    createFolders(file.parent_path());
    // Registered before the entries are read: a change in between is then part of them, and a
    // later one makes a call. The other way round, a change between the two steps would go
    // unnoticed.
    watchFile(file, [file, watched] { announceChanges(file, *watched); });
    // What is there now counts as told. A write of this process is either in it or waits for it.
    const FileLock lock(file);
    const std::lock_guard guard(watched->mutex);
    watched->entries = readEntries(file).value_or(json::object());
  }

  /// Makes by `replaceFile` the change of `key` that the caller then announces. Under the file's lock.
  void write(const path& file, std::string_view key, const json& value,
             const std::function<void()>& replaceFile) {
    const std::shared_ptr<Watched> watched = find(file);
    if (watched == nullptr) return replaceFile();
    // Held over both the replacement and the update of the copy. Otherwise `announceChanges` could
    // compare the new file with the old entries and announce this write a second time.
    const std::lock_guard lock(watched->mutex);
    replaceFile();
    // `watch` is still under way and reads the file once it gets the file lock, so it will find
    // this write there.
    if (!watched->entries) return;
    (*watched->entries)[key] = value;
    if (value.is_null()) watched->entries->erase(key);
  }

 private:
  struct Watched {
    std::mutex mutex;
    std::optional<json> entries;  // once watching has begun
  };

  /// Holds no file lock, which would create the lock file, and its folder, while both are being removed.
  static void announceChanges(const path& file, Watched& watched) {
    // Collected under the mutex but announced after it is released, so that an observer may change
    // a setting in the same file without deadlock.
    json changed = json::object();
    {
      const std::lock_guard lock(watched.mutex);
      Result<json> entries = readEntries(file);
      // When the file can't be read, the old entries stay, and the next reading that succeeds
      // still finds every difference from them.
      if (!entries || !watched.entries) return;
      // With `a` = 1 and `b` = 2 told before, and `b` = 3 and `c` = 4 now in the file, the two
      // loops give `a` = null, `b` = 3 and `c` = 4.
      for (const auto& [key, value] : watched.entries->items())
        if (!entries->contains(key)) changed[key] = nullptr;
      for (const auto& [key, value] : entries->items())
        if (watched.entries->value(key, json()) != value) changed[key] = value;
      watched.entries = std::move(*entries);
    }
    for (const auto& [key, value] : changed.items()) announce(file, key, value);
  }

  std::shared_ptr<Watched> find(const path& file) {
    const std::lock_guard lock(mutex_);
    const auto entry = watched_.find(file.string());
    return entry != watched_.end() ? entry->second : nullptr;
  }

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Watched>> watched_;
};

// The type is checked first because `get` may convert: read as an integer, 2.5 would come back as
// 2.
template <class T>
std::optional<T> valueIf(const json& value, bool (json::*hasType)() const noexcept) {
  if (!(value.*hasType)()) return std::nullopt;
  return value.get<T>();
}

}  // namespace

UserDefaults UserDefaults::standard() {
  if (auto named = suite(Bundle::main().bundleIdentifier().value_or(""))) return *named;
  return suite(program_invocation_short_name).value_or(UserDefaults({}));
}

std::optional<UserDefaults> UserDefaults::suite(std::string_view name) {
  if (!isPlainFileName(name)) return std::nullopt;
  const auto folder = preferencesFolder();
  // With an empty path, `store` throws, so `set` reports an issue and returns false, and `observe`
  // adds no file watch.
  return UserDefaults(folder ? *folder / std::string(name).append(".plist") : path());
}

json UserDefaults::dictionaryRepresentation() const {
  return readEntries(file_).value_or(json::object());
}

json UserDefaults::object(std::string_view key) const {
  // `[]` inserts null for a missing key, but only into the temporary object, which is why the
  // value can be moved out as well.
  return std::move(dictionaryRepresentation()[key]);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  return valueIf<std::string>(object(key), &json::is_string);
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  return valueIf<json::binary_t>(object(key), &json::is_binary);
}

std::optional<bool> UserDefaults::bool_(std::string_view key) const {
  return valueIf<bool>(object(key), &json::is_boolean);
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
  return valueIf<std::int64_t>(object(key), &json::is_number_integer);
}

// Setting the value that is already there succeeds without a write or an announcement. `store` has
// released the file lock by the time of `announce`, so an observer may call `set` itself.
bool UserDefaults::set(std::string_view key, const json& value) const {
  try {
    if (!store(key, value)) return true;
  } catch (...) {
    reportIssue("Can't store a user default: " + Error::current().localizedDescription());
    return false;
  }
  announce(file_, key, value);
  return true;
}

bool UserDefaults::setData(std::string_view key, Data data) const {
  return set(key, json::binary(std::move(data)));
}

bool UserDefaults::removeObject(std::string_view key) const {
  // Null means no value: `store` erases the key, and observers are handed the null.
  return set(key, nullptr);
}

NotificationToken UserDefaults::observe(std::string_view key, Observer observer) const {
  NotificationToken token = changes().addObserver(
      notificationName(file_, key), [observer = std::move(observer)](const Notification& change) {
        observer(*std::any_cast<const json*>(change.object));
      });
  // If watching fails, the observer is still registered and hears of the changes that this process
  // makes.
  try {
    if (!file_.empty()) Announced::shared().watch(file_);
  } catch (...) {
    reportIssue("Can't watch user defaults for other processes' changes: " +
                Error::current().localizedDescription());
  }
  return token;
}

bool UserDefaults::operator==(const UserDefaults& other) const {
  std::error_code error;
  // The paths are compared first because `equivalent` fails, and so gives false, when neither file
  // exists. It in turn recognizes one file under two paths, such as through a symbolic link.
  return file_ == other.file_ || equivalent(file_, other.file_, error);
}

// Says whether anything changed.
bool UserDefaults::store(std::string_view key, const json& value) const {
  if (file_.empty()) throw Error::posix(ENOENT, "The home folder");
  // Held until the return, so that no other holder of the lock can write between the reading and
  // the replacement, and lose its change.
  const FileLock lock(file_);
  Result<json> stored = readEntries(file_);
  const bool isDamaged = !stored && stored.error().is(PropertyListError::corrupt);
  // Only corrupt contents give way to an empty object. Another failure, such as a missing
  // permission, throws here, as going on would replace all the settings with this one.
  json entries = isDamaged ? json::object() : valueOrThrow(std::move(stored));

  // `[]` has just added null for a missing key, so removing what isn't there compares equal and
  // writes nothing.
  if (entries[key] == value) return false;
  entries[key] = value;
  if (value.is_null()) entries.erase(key);

  // Comes before the rename, so that a value which can't be serialized throws while the file is
  // still in place.
  const std::string bytes = valueOrThrow(serializePropertyList(entries));
  // Replaces the file that an earlier damage may have left under this name.
  if (isDamaged) rename(file_, path(file_).concat(".damaged"));
  Announced::shared().write(file_, key, value, [&] { writeFileAtomically(file_, bytes); });
  return true;
}

}  // namespace tavoro::platform
