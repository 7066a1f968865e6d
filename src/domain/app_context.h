#pragma once

#include <atomic>
#include <string_view>

#include "platform/coding/raw_value.h"
#include "platform/dependencies/dependencies.h"

namespace tavoro::domain {

/// Which of the client's processes runs the code.
enum class AppContext { mainApp, siriIntentHandler, wireGuardExtension };

constexpr auto rawValues(AppContext) {
  using enum AppContext;
  return platform::rawTexts<AppContext>({
      {mainApp, "mainApp"},
      {siriIntentHandler, "siriIntentHandler"},
      {wireGuardExtension, "wireGuardExtension"},
  });
}

constexpr std::string_view clientIdKey(AppContext context) {
  return context == AppContext::wireGuardExtension ? "WireGuardId" : "Id";
}

/// A process sets this as it starts: once the dependency has been read, a change no longer reaches it.
inline std::atomic<AppContext> defaultAppContext = AppContext::mainApp;

struct AppContextKey {
  using Value = AppContext;
  static Value liveValue() { return defaultAppContext; }
  static Value testValue() { return AppContext::mainApp; }
};

inline AppContext appContext() {
  return platform::dependency<AppContextKey>();
}

}  // namespace tavoro::domain
