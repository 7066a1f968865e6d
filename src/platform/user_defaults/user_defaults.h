#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/notifications/notification_center.h"
#include "platform/system/data.h"

namespace tavoro::platform {

/// Settings in one property-list file, which threads and processes may share. Every call goes to the file, so
/// it blocks briefly. A damaged file reads as empty; the next change sets it aside as "<file>.damaged".
///
/// Values are those of property_list.h, with null for none. Two objects are equal when they name one file.
class UserDefaults {
 public:
  using Observer = std::function<void(const nlohmann::json& newValue)>;

  explicit UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

  /// The program's own, named by its bundle identifier or else like the program.
  static UserDefaults standard();

  /// Nothing when `name` is not a plain file name.
  static std::optional<UserDefaults> suite(std::string_view name);

  /// Every entry, as an object.
  nlohmann::json dictionaryRepresentation() const;
  nlohmann::json object(std::string_view key) const;

  // Nothing when the value is missing or of another type.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<Data> data(std::string_view key) const;
  std::optional<bool> bool_(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;

  // A change is on disk when the call returns true. A failure is a runtime issue and leaves the file as it
  // was.
  bool set(std::string_view key, const nlohmann::json& value) const;
  bool setData(std::string_view key, Data data) const;
  bool removeObject(std::string_view key) const;

  /// Calls `observer` once after each change of the key: on the thread that made it when this process made
  /// it, and on a background thread when another process did. Changes that another process makes in quick
  /// succession may arrive as their last. The file stays watched as long as the process.
  NotificationToken observe(std::string_view key, Observer observer) const;

  const std::filesystem::path& file() const { return file_; }

  bool operator==(const UserDefaults& other) const;

 private:
  bool store(std::string_view key, const nlohmann::json& value) const;

  std::filesystem::path file_;  // empty for a user without a home folder
};

}  // namespace tavoro::platform
