#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/coding.h"
#include "platform/user_defaults/user_defaults.h"

namespace tavoro::stores {

struct StorageKeys {
  static constexpr std::string_view apiEndpoint = "ApiEndpoint";
  static constexpr std::string_view plinthSecret = "PlinthSecret";
};

/// Values kept as JSON under a key. Not for secrets. Safe from any thread.
class Storage {
 public:
  virtual ~Storage() = default;

  /// Nothing when there is no such key. Logs and throws when what is stored is not a `T`.
  template <class T>
  std::optional<T> get(const std::string& key) const try {
    const std::optional<platform::Data> stored = data(key);
    if (!stored) return std::nullopt;
    return platform::JSONDecoder().decode<T>(*stored);
  } catch (const Error& error) {
    logFailure("read", error);
    throw;
  }

  /// Logs and throws when the value can't be encoded or stored, leaving the old one.
  template <class T>
  void set(const T& value, const std::string& key) try {
    setData(platform::JSONEncoder().encode(value), key);
  } catch (const Error& error) {
    logFailure("store", error);
    throw;
  }

  /// Nothing removes the key.
  template <class T>
  void set(const std::optional<T>& value, const std::string& key) {
    value ? set(*value, key) : setData(std::nullopt, key);
  }

  virtual std::optional<platform::Data> data(const std::string& key) const = 0;
  virtual void setData(std::optional<platform::Data> data, const std::string& key) = 0;

 private:
  static void logFailure(std::string_view action, const Error& error);
};

/// The user defaults behind the live storage: those of the application group.
struct DefaultsProviderKey {
  using Value = platform::UserDefaults;
  static Value liveValue();
};

/// The live storage is in user defaults, the test value in memory.
struct StorageKey {
  using Value = std::shared_ptr<Storage>;
  static Value liveValue();
  static Value testValue();
};

}  // namespace tavoro::stores
