#include "platform/user_defaults/user_defaults.h"

#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/bundle/bundle.h"
#include "platform/error/runtime_issue.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/property_list/property_list.h"

namespace tavoro::platform {
namespace {

using nlohmann::json;
using std::filesystem::path;

const NotificationCenter& changes() {
  static Immortal<NotificationCenter> center;
  return *center;
}

Result<json> readEntries(const path& file) {
  const Result<std::string> bytes = readFile(file);
  if (!bytes) return bytes.error().isPosix(ENOENT) ? Result<json>(json::object()) : failure(bytes.error());
  Result<json> entries = parsePropertyList(*bytes);
  if (entries && !entries->is_object()) return failure(PropertyListError::corrupt);
  return entries;
}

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
  return UserDefaults(folder ? *folder / std::string(name).append(".plist") : path());
}

json UserDefaults::dictionaryRepresentation() const {
  return readEntries(file_).value_or(json::object());
}

json UserDefaults::object(std::string_view key) const {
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

bool UserDefaults::set(std::string_view key, const json& value) const {
  try {
    if (!store(key, value)) return true;
  } catch (...) {
    reportIssue("Can't store a user default: " + Error::current().localizedDescription());
    return false;
  }
  changes().post({.name = notificationName(key), .object = std::make_any<const json*>(&value)});
  return true;
}

bool UserDefaults::setData(std::string_view key, Data data) const {
  return set(key, json::binary(std::move(data)));
}

bool UserDefaults::removeObject(std::string_view key) const {
  return set(key, nullptr);
}

NotificationToken UserDefaults::observe(std::string_view key, Observer observer) const {
  return changes().addObserver(notificationName(key),
                               [observer = std::move(observer)](const Notification& change) {
                                 observer(*std::any_cast<const json*>(change.object));
                               });
}

bool UserDefaults::operator==(const UserDefaults& other) const {
  std::error_code error;
  return file_ == other.file_ || equivalent(file_, other.file_, error);
}

std::string UserDefaults::notificationName(std::string_view key) const {
  return file_.string().append(1, '\0').append(key);
}

// Says whether anything changed.
bool UserDefaults::store(std::string_view key, const json& value) const {
  if (file_.empty()) throw Error::posix(ENOENT, "The home folder");
  const FileLock lock(file_);
  Result<json> stored = readEntries(file_);
  const bool isDamaged = !stored && stored.error().is(PropertyListError::corrupt);
  json entries = isDamaged ? json::object() : valueOrThrow(std::move(stored));

  if (entries[key] == value) return false;
  entries[key] = value;
  if (value.is_null()) entries.erase(key);

  const std::string bytes = valueOrThrow(serializePropertyList(entries));
  if (isDamaged) rename(file_, path(file_).concat(".damaged"));
  writeFileAtomically(file_, bytes);
  return true;
}

}  // namespace tavoro::platform
