#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/coding/coding.h"
#include "platform/user_defaults/user_defaults.h"

namespace tavoro::foundation {

/// Lets objects watch the values of one store, as this process and others change them. It takes no lock: add
/// and remove observers on one thread. A callback runs on the thread that made the change, or on a background
/// thread for another process's change, and may remove any observer, its own included.
class UserDefaultsObservationCenter {
 public:
  explicit UserDefaultsObservationCenter(platform::UserDefaults userDefaults)
      : store_(std::move(userDefaults)) {}

  /// Calls `using_` after each later change of `key`: with nothing when the value was removed or is not a
  /// `V`.
  template <class V>
  void addObserver(std::weak_ptr<const void> observer, std::string_view key,
                   std::function<void(std::optional<V>)> using_) {
    const auto deliver = [using_ = std::move(using_)](const nlohmann::json& value) {
      using_(valueAs<V>(value));
    };
    observations_.push_back({std::move(observer), store_.observe(key, deliver)});
  }

  /// Ends the observations of `observer`, and those of observers that no longer exist.
  void removeObserver(const void* observer);

 private:
  struct Observation {
    std::weak_ptr<const void> observer;
    platform::NotificationToken token;
  };

  template <class V>
  static std::optional<V> valueAs(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    try {
      // A property list holds these two otherwise than JSON does.
      if constexpr (std::is_same_v<V, platform::Data>) {
        return value.is_binary() ? std::optional<V>(value.get_binary()) : std::nullopt;
      } else if constexpr (std::is_same_v<V, platform::Date>) {
        return V(typename V::duration(platform::JSONDecoder().decodeValue<double>(value)));
      } else {
        return platform::JSONDecoder().decodeValue<V>(value);
      }
    } catch (const platform::Error&) {
      return std::nullopt;
    }
  }

  platform::UserDefaults store_;
  std::vector<Observation> observations_;
};

}  // namespace tavoro::foundation
