#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "foundation/atomic.h"
#include "platform/dependencies/dependencies.h"
#include "platform/error/error.h"

namespace tavoro::app_core {

/// What a placeholder endpoint throws.
struct UnimplementedError {
  std::string endpoint;

  bool operator==(const UnimplementedError&) const = default;
};
Error toError(const UnimplementedError& error);

/// Reports the call of a placeholder as a runtime issue, and throws `UnimplementedError`.
[[noreturn]] void failAsUnimplemented(std::string_view client, std::string_view endpoint);

void reportMissingLiveValue(const std::type_info& key);

/// The base of the app core's dependency keys; a client may be its own key. `Key` supplies `testValue()`,
/// which serves previews too, and `builtInValue()` unless the live value is the application's to register.
template <class Key, class Client = Key>
struct DependencyClient {
  using Value = Client;

  /// For the whole process. Takes effect only before the dependency's first use.
  static void setLiveValue(Value value) {
    registered().mutate([&](std::optional<Value>& current) { current = std::move(value); });
  }

  /// With none registered or built in, that is reported as a runtime issue and the test value stands in.
  static Value liveValue() {
    if (std::optional<Value> value = registered().value()) return std::move(*value);
    if constexpr (requires { Key::builtInValue(); }) {
      return Key::builtInValue();
    } else {
      reportMissingLiveValue(typeid(Key));
      return Key::testValue();
    }
  }

  static Value previewValue() { return Key::testValue(); }

 private:
  static auto& registered() {
    static platform::Immortal<foundation::Atomic<std::optional<Value>>> value(std::nullopt);
    return *value;
  }
};

}  // namespace tavoro::app_core
