/*
 * Supplies the two stores behind `Storage`, one over the user defaults and one over a map in
 * memory, and the dependency values that select them. The typed `get` and `set` of the base class
 * do the JSON work and call `data` and `setData` here, which see only bytes.
 */
#include "stores/storage.h"

#include <cerrno>
#include <map>

#include "domain/domain_user_defaults.h"
#include "foundation/atomic.h"
#include "logging/logger.h"
#include "platform/dependencies/dependencies.h"

namespace tavoro::stores {
namespace {

using platform::Data;

constexpr logging::Logger log("TavoroVPN.VPNShared.logger");

class UserDefaultsStorage final : public Storage {
 public:
  std::optional<Data> data(const std::string& key) const override {
    // Looked up on each call and not kept, so this class has no state of its own.
    return platform::dependency<DefaultsProviderKey>().data(key);
  }

  void setData(std::optional<Data> data, const std::string& key) override {
    const platform::UserDefaults defaults = platform::dependency<DefaultsProviderKey>();
    const bool saved = data ? defaults.setData(key, std::move(*data)) : defaults.removeObject(key);
    // The defaults tell only whether the write worked, so the error carries the general code EIO.
    if (!saved) throw Error::posix(EIO, "Writing the user defaults");
  }
};

class MemoryStorage final : public Storage {
 public:
  std::optional<Data> data(const std::string& key) const override {
    // An absent key and a key set to nothing look the same here, since `setData` keeps an empty
    // optional for the latter.
    return values_.transform(
        [&](const Values& values) { return values.contains(key) ? values.at(key) : std::nullopt; });
  }

  void setData(std::optional<Data> data, const std::string& key) override {
    values_.mutate([&](Values& values) { values[key] = std::move(data); });
  }

 private:
  using Values = std::map<std::string, std::optional<Data>>;

  foundation::Atomic<Values> values_;
};

}  // namespace

void Storage::logFailure(std::string_view action, const Error& error) {
  // `action` completes the sentence, as "read" or "store" does. Neither the key nor the value is
  // passed to the log.
  log.warning({.category = logging::Category::persistence}, "Failed to {} a value: {}", action,
              error.localizedDescription());
}

DefaultsProviderKey::Value DefaultsProviderKey::liveValue() {
  return domain::domainUserDefaults();
}

StorageKey::Value StorageKey::liveValue() {
  return std::make_shared<UserDefaultsStorage>();
}

StorageKey::Value StorageKey::testValue() {
  // Each call makes an empty store, so values are shared only by those who share the instance.
  return std::make_shared<MemoryStorage>();
}

}  // namespace tavoro::stores
