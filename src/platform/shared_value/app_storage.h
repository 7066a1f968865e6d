#pragma once

#include <cerrno>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/coding/coding.h"
#include "platform/dependencies/dependencies.h"
#include "platform/shared_value/shared.h"
#include "platform/user_defaults/user_defaults.h"

namespace tavoro::platform {

/// The user defaults of a key that names none.
struct DefaultAppStorageKey {
  using Value = UserDefaults;
  static Value liveValue() { return UserDefaults::standard(); }
};

/// The key of a value that is one entry of user defaults. An empty optional is the absence of the entry.
template <class T>
SharedKey<T> appStorage(const std::string& key, T defaultValue = {},
                        const UserDefaults& store = dependency<DefaultAppStorageKey>()) {
  auto load = [store, key]() -> std::optional<T> {
    try {
      return JSONDecoder().decodeValue<T>(store.object(key));
    } catch (const Error&) {
      return std::nullopt;
    }
  };
  auto save = [store, key](const T& value) {
    bool isAbsent = false;
    if constexpr (detail::Optional<T>) isAbsent = !value;
    const bool saved = isAbsent ? store.removeObject(key) : store.set(key, JSONEncoder().encodeValue(value));
    if (!saved) throw Error::posix(EIO, "Saving a setting");
  };
  // A key may hold a user's name, which must not steer a path.
  const std::string id = store.file().string() + "." + std::to_string(std::hash<std::string>()(key));
  return {{.id = id}, std::move(defaultValue), std::move(load), std::move(save)};
}

}  // namespace tavoro::platform
